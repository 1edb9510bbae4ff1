// SPDX-FileCopyrightText: 2026 The database_client authors
// SPDX-License-Identifier: MIT

#include "wire_gateway.h"

#include "connection_options.h"
#include "driver.h"
#include "mongoc_handles.h"
#include "row_name.h"
#include "test_server.h"
#include "wire_message.h"
#include "wire_socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {
namespace {

using Texts = std::vector<std::string>;

Bytes bytesOf(const bson_t* document)
{
    const std::uint8_t* data = bson_get_data(document);
    return {data, data + document->len};
}

void parse(OwnedBson& document, const std::string& json)
{
    bson_error_t error{};
    ASSERT_TRUE(bson_init_from_json(document.get(), json.c_str(), static_cast<ssize_t>(json.size()), &error))
        << error.message;
}

/// A client of the driver. Its functions return the driver's error message, which is empty after success.
class Client
{
public:
    explicit Client(const std::string& uri) : m_client(mongoc_client_new(uri.c_str())) {}

    mongoc_client_t* get() const { return m_client.get(); }

    std::string insert(const std::string& database, const bson_t* document, const bson_t* options = nullptr)
    {
        const CollectionHandle things = collection(database);
        bson_error_t error{};
        return outcome(mongoc_collection_insert_one(things.get(), document, options, nullptr, &error), error);
    }
    std::string insert(const std::string& database, const std::string& json)
    {
        OwnedBson document;
        parse(document, json);
        return insert(database, document.get());
    }
    std::string find(const std::string& database, const bson_t* filter, std::size_t& found)
    {
        const CollectionHandle things = collection(database);
        const CursorHandle cursor(mongoc_collection_find_with_opts(things.get(), filter, nullptr, nullptr));
        const bson_t* document = nullptr;
        for (found = 0; mongoc_cursor_next(cursor.get(), &document);)
            ++found;
        bson_error_t error{};
        return outcome(!mongoc_cursor_error(cursor.get(), &error), error);
    }
    std::string command(const std::string& database, const std::string& json, OwnedBson& reply)
    {
        OwnedBson parsed;
        parse(parsed, json);
        bson_error_t error{};
        return outcome(
            mongoc_client_command_simple(m_client.get(), database.c_str(), parsed.get(), nullptr, reply.get(), &error),
            error);
    }
    std::string command(const std::string& database, const std::string& json)
    {
        OwnedBson reply;
        return command(database, json, reply);
    }
    std::string ping() { return command("admin", R"({"ping": 1})"); }

    CollectionHandle collection(const std::string& database) const
    {
        return CollectionHandle(mongoc_client_get_collection(m_client.get(), database.c_str(), "things"));
    }

private:
    static std::string outcome(bool success, const bson_error_t& error)
    {
        return success ? std::string() : std::string("failed: ") + error.message;
    }

    ClientHandle m_client;
};

/// A new gateway for each test, so that tests do not share records and faults.
class Gateway : public testing::Test
{
protected:
    Gateway() : server(TestServer::instance()), rewrite(rewriteFor(server.kind())), gateway(server.directUri(), rewrite)
    {}

    TestServer& server;
    WireGateway::Rewrite rewrite;
    ScratchDatabase scratch;
    WireGateway gateway;
};

/// {"_id": 1, "a": [0, 1, 2]} with array keys and an undefined value as programs that use the library may send them.
void fillWithArray(OwnedBson& document, bool outOfOrder)
{
    bson_t array;
    BSON_APPEND_INT32(document.get(), "_id", 1);
    if (outOfOrder)
        BSON_APPEND_UNDEFINED(document.get(), "u");
    beginArray(document.get(), "a", -1, &array);
    BSON_APPEND_INT32(&array, "0", 0);
    BSON_APPEND_INT32(&array, outOfOrder ? "10" : "1", 1);
    BSON_APPEND_INT32(&array, "2", 2);
    bson_append_array_end(document.get(), &array);
}

TEST_F(Gateway, RecordsADocumentByteForByteAsTheClientSentIt)
{
    OwnedBson document;
    fillWithArray(document, true);
    Client client(gateway.uri());

    ASSERT_EQ(client.insert(scratch.name(), document.get()), "");

    const auto inserts = gateway.commands("insert");
    ASSERT_EQ(inserts.size(), 1U);
    EXPECT_EQ(inserts[0].database, scratch.name());
    EXPECT_EQ(inserts[0].target, "things");
    ASSERT_EQ(inserts[0].sequences.size(), 1U);
    EXPECT_EQ(inserts[0].sequences[0].identifier, "documents");
    EXPECT_EQ(inserts[0].sequences[0].documents, std::vector<Bytes>{bytesOf(document.get())});
}

TEST_F(Gateway, ShowsACommandWithItsSequenceFoldedInAndWithoutTheDriversAdditions)
{
    Client client(gateway.uri());
    ASSERT_EQ(client.insert(scratch.name(), R"({"_id": 1, "name": "a"})"), "");

    const RecordedCommand insert = gateway.commands("insert").at(0);

    EXPECT_EQ(insert.json(),
              R"({ "insert" : "things", "ordered" : true, "documents" : [ { "_id" : 1, "name" : "a" } ] })");
    EXPECT_EQ(insert.json("documents.0.name"), R"("a")");
    EXPECT_EQ(insert.json("documents"), R"([ { "_id" : 1, "name" : "a" } ])");
    EXPECT_EQ(insert.json("$db"), '"' + scratch.name() + '"');
    EXPECT_EQ(insert.json("documents.0.none"), "");
}

TEST_F(Gateway, KeepsTheOrderOfCommandsAndNumbersThem)
{
    Client client(gateway.uri());
    std::size_t found = 0;
    ASSERT_EQ(client.insert(scratch.name(), R"({"_id": 1})"), "");
    ASSERT_EQ(client.find(scratch.name(), OwnedBson().get(), found), "");
    ASSERT_EQ(client.ping(), "");

    EXPECT_EQ(gateway.names(), (Texts{"insert", "find", "ping"}));
    const auto commands = gateway.commands();
    ASSERT_EQ(commands.size(), 3U);
    EXPECT_LT(commands[0].order, commands[1].order);
    EXPECT_LT(commands[1].order, commands[2].order);

    gateway.clear();
    EXPECT_TRUE(gateway.commands().empty());
    gateway.record(false);
    ASSERT_EQ(client.ping(), "");
    EXPECT_TRUE(gateway.commands().empty());
}

TEST_F(Gateway, RecordsTheHandshakeApart)
{
    Client client(gateway.uri());
    ASSERT_EQ(client.ping(), "");

    EXPECT_EQ(gateway.names(), Texts{"ping"});
    const auto handshakes = gateway.commands("isMaster");
    ASSERT_FALSE(handshakes.empty());
    EXPECT_TRUE(handshakes[0].isHandshake);
    EXPECT_EQ(handshakes[0].database, "admin");
    EXPECT_EQ(handshakes[0].connection, 0U);
}

TEST_F(Gateway, NamesTheCollectionOfAGetMore)
{
    scratch.insert("things", R"({"_id": 1})");
    scratch.insert("things", R"({"_id": 2})");
    Client client(gateway.uri());
    OwnedBson options;
    parse(options, R"({"batchSize": 1})");
    const CollectionHandle things = client.collection(scratch.name());
    const CursorHandle cursor(
        mongoc_collection_find_with_opts(things.get(), OwnedBson().get(), options.get(), nullptr));
    const bson_t* document = nullptr;
    while (mongoc_cursor_next(cursor.get(), &document))
    {}

    const auto more = gateway.commands("getMore");
    ASSERT_FALSE(more.empty());
    EXPECT_EQ(more[0].target, "things");
}

TEST_F(Gateway, LetsAuthenticationThrough)
{
    WireGateway toUsers(server.directAuthUri(), rewrite);
    Client client(toUsers.uri());

    EXPECT_EQ(client.command("admin", R"({"usersInfo": 1})"), "");

    EXPECT_EQ(toUsers.names(), Texts{"usersInfo"});
    if (toUsers.uri().find('@') != std::string::npos)
    {
        EXPECT_FALSE(toUsers.commands("saslContinue").empty());
    }
}

TEST_F(Gateway, ForwardsAnUnacknowledgedWriteAndWaitsForNoReply)
{
    Client client(gateway.uri());
    OwnedBson document;
    OwnedBson options;
    parse(document, R"({"_id": 1})");
    parse(options, R"({"writeConcern": {"w": 0}})");

    ASSERT_EQ(client.insert(scratch.name(), document.get(), options.get()), "");

    // The next command on the same connection is run after the write.
    std::size_t found = 0;
    EXPECT_EQ(client.find(scratch.name(), OwnedBson().get(), found), "");
    EXPECT_EQ(found, 1U);
    EXPECT_EQ(gateway.commands("insert").at(0).json("writeConcern"), R"({ "w" : 0 })");
    EXPECT_EQ(gateway.acceptedConnections(), 1U);
}

TEST_F(Gateway, TakesADocumentOfSixteenMegabytesAndManyThousandsOfCommands)
{
    Client client(gateway.uri());
    OwnedBson large;
    std::string text;
    text.resize(16'000'000, 'x');
    BSON_APPEND_INT32(large.get(), "_id", 1);
    BSON_APPEND_UNDEFINED(large.get(), "u");
    BSON_APPEND_UTF8(large.get(), "t", text.c_str());
    ASSERT_EQ(client.insert(scratch.name(), large.get()), "");
    EXPECT_EQ(gateway.commands("insert").at(0).sequences.at(0).documents.at(0), bytesOf(large.get()));
    EXPECT_EQ(scratch.count("things"), 1U);

    gateway.clear();
    constexpr std::size_t many = 5000;
    for (std::size_t round = 0; round < many; ++round)
        ASSERT_EQ(client.command("admin", R"({"buildInfo": 1})"), ""); // not ping, which the driver may send itself
    EXPECT_EQ(gateway.commands("buildInfo").size(), many);
}

TEST_F(Gateway, ServesSeveralConnectionsAtOnce)
{
    constexpr std::size_t clients = 8;
    constexpr std::size_t rounds = 25;
    std::atomic<std::size_t> failures{0};
    std::vector<std::thread> threads;
    for (std::size_t number = 0; number < clients; ++number)
    {
        threads.emplace_back([&, number] {
            Client client(gateway.uri());
            for (std::size_t round = 0; round < rounds; ++round)
            {
                const std::string id = std::to_string(number * rounds + round);
                failures += client.insert(scratch.name(), "{\"_id\": " + id + "}").empty() ? 0U : 1U;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(failures, 0U);
    EXPECT_EQ(scratch.count("things"), clients * rounds);
    EXPECT_EQ(gateway.commands("insert").size(), clients * rounds);
    EXPECT_EQ(gateway.acceptedConnections(), clients);
    EXPECT_TRUE(gateway.waitForOpenConnections(0));
}

TEST_F(Gateway, ForwardsDocumentsUntouchedUnlessItIsForFerretDbV1)
{
    OwnedBson sent;
    OwnedBson renumbered;
    fillWithArray(sent, true);
    fillWithArray(renumbered, false);
    const std::pair<WireGateway::Rewrite, Bytes> rows[] = {
        {WireGateway::Rewrite::Nothing, bytesOf(sent.get())},
        {WireGateway::Rewrite::ForFerretDbV2, bytesOf(sent.get())},
        {WireGateway::Rewrite::ForFerretDbV1, bytesOf(renumbered.get())},
    };
    for (const auto& [tested, expected] : rows)
    {
        gateway.clear();
        gateway.inject(Fault::answer(R"({"ok": 1, "n": 1})").onCommand("insert"));
        WireGateway outer(gateway.uri(), tested);

        ASSERT_EQ(Client(outer.uri()).insert(scratch.name(), sent.get()), "");

        EXPECT_EQ(outer.commands("insert").at(0).sequences.at(0).documents.at(0), bytesOf(sent.get()));
        EXPECT_EQ(gateway.commands("insert").at(0).sequences.at(0).documents.at(0), expected);
    }
}

TEST_F(Gateway, RewritesFiltersUpdatesAndPipelinesToo)
{
    if (server.kind() != ServerKind::FerretDbV1)
        GTEST_SKIP() << "this server takes such arrays as they are";
    Client client(gateway.uri());
    OwnedBson document;
    fillWithArray(document, true);
    ASSERT_EQ(client.insert(scratch.name(), document.get()), "");
    EXPECT_EQ(scratch.documents("things"), Texts{R"({ "_id" : 1, "a" : [ 0, 1, 2 ] })"});

    // {"a": {"$in": [1, 2]}} with 5 and 3 as the keys of the array
    OwnedBson filter;
    bson_t condition;
    bson_t list;
    BSON_APPEND_DOCUMENT_BEGIN(filter.get(), "a", &condition);
    beginArray(&condition, "$in", -1, &list);
    BSON_APPEND_INT32(&list, "5", 1);
    BSON_APPEND_INT32(&list, "3", 2);
    bson_append_array_end(&condition, &list);
    bson_append_document_end(filter.get(), &condition);
    std::size_t found = 0;
    EXPECT_EQ(client.find(scratch.name(), filter.get(), found), "");
    EXPECT_EQ(found, 1U);

    OwnedBson update;
    bson_t set;
    bson_error_t error{};
    BSON_APPEND_DOCUMENT_BEGIN(update.get(), "$set", &set);
    beginArray(&set, "a", -1, &list);
    BSON_APPEND_UNDEFINED(&list, "0");
    BSON_APPEND_INT32(&list, "1", 9);
    bson_append_array_end(&set, &list);
    bson_append_document_end(update.get(), &set);
    const CollectionHandle things = client.collection(scratch.name());
    EXPECT_TRUE(mongoc_collection_update_one(things.get(), filter.get(), update.get(), nullptr, nullptr, &error))
        << error.message;
    EXPECT_EQ(scratch.documents("things"), Texts{R"({ "_id" : 1, "a" : [ 9 ] })"});

    // As a command, because the aggregate function of Debian 13's driver rejects every aggregation.
    OwnedBson command;
    OwnedBson match;
    bson_t cursor;
    parse(match, R"({"$match": {"_id": 1}})");
    BSON_APPEND_UTF8(command.get(), "aggregate", "things");
    beginArray(command.get(), "pipeline", -1, &list);
    BSON_APPEND_DOCUMENT(&list, "0", match.get());
    BSON_APPEND_DOCUMENT(&list, "7", match.get());
    bson_append_array_end(command.get(), &list);
    BSON_APPEND_DOCUMENT_BEGIN(command.get(), "cursor", &cursor);
    bson_append_document_end(command.get(), &cursor);
    OwnedBson reply;
    EXPECT_TRUE(
        mongoc_collection_read_command_with_opts(things.get(), command.get(), nullptr, nullptr, reply.get(), &error))
        << error.message;
}

TEST_F(Gateway, EmptiesRolesAndCustomDataOfUsersForFerretDbOnly)
{
    // {"roles": [], "customData": {}} and {"roles": ["read"], "customData": {"k": 1}} differ in these paths.
    const auto read = [](const RecordedCommand& command) {
        return command.json("roles.0") + command.json("customData.k");
    };
    for (const char* const name : {"createUser", "updateUser"})
    {
        for (const auto tested :
             {WireGateway::Rewrite::Nothing, WireGateway::Rewrite::ForFerretDbV2, WireGateway::Rewrite::ForFerretDbV1})
        {
            gateway.clear();
            gateway.inject(Fault::answer(R"({"ok": 1})").onCommand(name));
            WireGateway outer(gateway.uri(), tested);

            ASSERT_EQ(Client(outer.uri()).command(scratch.name(), std::string("{\"") + name + R"(": "u", "pwd": "p",
                          "customData": {"k": 1}, "roles": ["read"]})"),
                      "");

            EXPECT_EQ(read(outer.commands(name).at(0)), "\"read\"1");
            EXPECT_EQ(read(gateway.commands(name).at(0)), tested == WireGateway::Rewrite::Nothing ? "\"read\"1" : "");
            EXPECT_EQ(gateway.commands(name).at(0).json("pwd"), "\"p\"");
        }
    }
}

TEST_F(Gateway, IsAcceptedByTheServerWithAUserThatHasRoles)
{
    ScratchDatabase users(server.directAuthUri());
    WireGateway toUsers(server.directAuthUri(), rewrite);
    const std::string user = users.userName("u");

    EXPECT_EQ(Client(toUsers.uri()).command(users.name(), R"({"createUser": ")" + user + R"(", "pwd": "p",
                  "customData": {"k": 1}, "roles": [{"role": "read", "db": "x"}]})"),
              "");
}

/// {"ping": 1, "u": undefined, "$db": "admin"} with a wrong checksum and a sequence before the body.
Bytes handMadePing(bool withSequence)
{
    OwnedBson body;
    OwnedBson beside;
    BSON_APPEND_INT32(body.get(), "ping", 1);
    BSON_APPEND_UNDEFINED(body.get(), "u");
    BSON_APPEND_UTF8(body.get(), "$db", "admin");
    BSON_APPEND_INT32(beside.get(), "k", 1);
    const Bytes document = bytesOf(body.get());
    const Bytes besideIt = bytesOf(beside.get());

    Bytes message{0, 0, 0, 0, 77, 0, 0, 0, 0, 0, 0, 0, 0xDD, 0x07, 0, 0, 1, 0, 0, 0};
    if (withSequence)
    {
        message.insert(message.end(), {1, static_cast<std::uint8_t>(4 + 5 + 2 * besideIt.size()), 0, 0, 0});
        message.insert(message.end(), {'l', 'i', 's', 't', 0});
        message.insert(message.end(), besideIt.begin(), besideIt.end());
        message.insert(message.end(), besideIt.begin(), besideIt.end());
    }
    message.push_back(0);
    message.insert(message.end(), document.begin(), document.end());
    message.insert(message.end(), {1, 2, 3, 4});
    setAnnouncedLength(message);
    return message;
}

/// Sends bytes and reads one message. Empty if the connection ends instead.
Bytes rawExchange(const WireGateway& gateway, const Bytes& message)
{
    const FileDescriptor socket = connectTo("127.0.0.1", std::to_string(gateway.port()));
    Bytes reply(WireMessage::headerSize);
    if (!sendAll(socket.get(), message.data(), message.size()) || !receiveAll(socket.get(), reply.data(), reply.size()))
        return {};
    reply.resize(announcedLength(reply.data()));
    EXPECT_TRUE(
        receiveAll(socket.get(), reply.data() + WireMessage::headerSize, reply.size() - WireMessage::headerSize));
    return reply;
}

TEST_F(Gateway, ReadsSectionsInAnyOrderAndAChecksum)
{
    gateway.inject(Fault::answer(R"({"ok": 1})"));

    EXPECT_FALSE(rawExchange(gateway, handMadePing(true)).empty());

    const RecordedCommand ping = gateway.commands("ping").at(0);
    EXPECT_EQ(ping.database, "admin");
    ASSERT_EQ(ping.sequences.size(), 1U);
    EXPECT_EQ(ping.sequences[0].documents.size(), 2U);
    EXPECT_EQ(ping.json(), R"({ "ping" : 1, "u" : { "$undefined" : true }, "list" : [ { "k" : 1 }, { "k" : 1 } ] })");
}

TEST_F(Gateway, LeavesTheChecksumOutOfAMessageThatItChanges)
{
    WireGateway changing(gateway.uri(), WireGateway::Rewrite::ForFerretDbV1);

    const Bytes reply = rawExchange(changing, handMadePing(false));

    EXPECT_EQ(gateway.commands("ping").at(0).json(), R"({ "ping" : 1 })");
    const std::string answered(reply.begin(), reply.end());
    EXPECT_NE(answered.find("ok"), std::string::npos);
}

TEST_F(Gateway, EndsAConnectionThatDoesNotSpeakTheProtocol)
{
    Bytes compressed = handMadePing(false);
    compressed[12] = 0xDC;
    Bytes cutSection = handMadePing(false);
    cutSection[21] = 0x7F;
    const Bytes noLength(16, 0);

    EXPECT_TRUE(rawExchange(gateway, compressed).empty());
    EXPECT_TRUE(rawExchange(gateway, cutSection).empty());
    EXPECT_TRUE(rawExchange(gateway, noLength).empty());
    EXPECT_TRUE(gateway.commands().empty());
    EXPECT_EQ(Client(gateway.uri()).ping(), "");
}

TEST_F(Gateway, AnswersInPlaceOfTheServer)
{
    Client client(gateway.uri());
    gateway.inject(Fault::answer(R"({"ok": 0, "errmsg": "not today", "code": 17})").onCommand("insert"));

    EXPECT_EQ(client.insert(scratch.name(), R"({"_id": 1})"), "failed: not today");

    EXPECT_EQ(scratch.count("things"), 0U);
    EXPECT_EQ(gateway.pendingFaults(), 0U);
    EXPECT_EQ(client.insert(scratch.name(), R"({"_id": 1})"), "");
}

TEST_F(Gateway, AnswersTheHandshakeToo)
{
    gateway.inject(Fault::answer(R"({"ismaster": true, "minWireVersion": 90, "maxWireVersion": 99, "ok": 1})")
                       .onCommand("isMaster")
                       .andLater());

    EXPECT_NE(Client(gateway.uri()).ping().find("wire version"), std::string::npos) << Client(gateway.uri()).ping();
}

TEST_F(Gateway, CountsTheCommandsThatAFaultConcerns)
{
    Client client(gateway.uri());
    gateway.inject(Fault::answer(R"({"ok": 0, "errmsg": "third insert"})").onCommand("insert").number(3));
    gateway.inject(Fault::answer(R"({"ok": 0, "errmsg": "second of any"})").number(2));
    gateway.inject(Fault::answer(R"({"ok": 0, "errmsg": "elsewhere"})").onTarget("other"));

    EXPECT_EQ(client.insert(scratch.name(), R"({"_id": 1})"), "");
    EXPECT_EQ(client.ping(), "failed: second of any");
    EXPECT_EQ(client.insert(scratch.name(), R"({"_id": 2})"), "");
    EXPECT_EQ(gateway.pendingFaults(), 2U);
    EXPECT_EQ(client.insert(scratch.name(), R"({"_id": 3})"), "failed: third insert");
    EXPECT_EQ(client.insert(scratch.name(), R"({"_id": 4})"), "");
    EXPECT_EQ(gateway.pendingFaults(), 1U);
    gateway.clearFaults();
    EXPECT_EQ(gateway.pendingFaults(), 0U);
}

TEST_F(Gateway, RepeatsAFaultThatIsForLaterCommandsToo)
{
    Client client(gateway.uri());
    gateway.inject(Fault::answer(R"({"ok": 0, "errmsg": "always"})").onCommand("ping").number(2).andLater());

    EXPECT_EQ(client.ping(), "");
    EXPECT_EQ(gateway.pendingFaults(), 1U);
    EXPECT_EQ(client.ping(), "failed: always");
    EXPECT_EQ(client.ping(), "failed: always");
    EXPECT_EQ(gateway.pendingFaults(), 0U);
    gateway.clearFaults();
    EXPECT_EQ(client.ping(), "");
}

TEST_F(Gateway, TakesTwoFaultsOfOneCommandOneAfterTheOther)
{
    Client client(gateway.uri());
    gateway.inject(Fault::answer(R"({"ok": 0, "errmsg": "first"})"));
    gateway.inject(Fault::answer(R"({"ok": 0, "errmsg": "second"})"));

    EXPECT_EQ(client.ping(), "failed: first");
    EXPECT_EQ(client.ping(), "failed: second");
    EXPECT_EQ(client.ping(), "");
}

TEST_F(Gateway, ReplacesTheReplyOfACommandThatTookEffect)
{
    gateway.inject(Fault::replaceReply(R"({"ok": 0, "errmsg": "says no"})").onCommand("insert"));

    EXPECT_EQ(Client(gateway.uri()).insert(scratch.name(), R"({"_id": 1})"), "failed: says no");

    EXPECT_EQ(scratch.count("things"), 1U);
}

struct BrokenReply
{
    std::string name;
    std::function<Fault()> fault;
    std::size_t stored;
};

void PrintTo(const BrokenReply& row, std::ostream* out)
{
    *out << row.name;
}

class GatewayWith : public Gateway, public testing::WithParamInterface<BrokenReply>
{};

TEST_P(GatewayWith, FailsTheCommandAndServesTheNextClient)
{
    gateway.inject(GetParam().fault().onCommand("insert"));
    {
        Client client(gateway.uri());
        EXPECT_EQ(client.insert(scratch.name(), R"({"_id": 1})").substr(0, 7), "failed:");
    }

    EXPECT_EQ(gateway.pendingFaults(), 0U);
    EXPECT_EQ(gateway.commands("insert").size(), 1U);
    EXPECT_EQ(scratch.count("things"), GetParam().stored);
    EXPECT_EQ(Client(gateway.uri()).ping(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, GatewayWith,
    testing::Values(BrokenReply{"ADropBeforeForwarding", [] { return Fault::dropBeforeForwarding(); }, 0},
                    BrokenReply{"ADropAfterForwarding", [] { return Fault::dropAfterForwarding(); }, 1},
                    BrokenReply{"AReplyCutInItsHeader", [] { return Fault::cutReply(7); }, 1},
                    BrokenReply{"AReplyCutAfterItsHeader", [] { return Fault::cutReply(16); }, 1},
                    BrokenReply{"AReplyCutInItsDocument", [] { return Fault::cutReply(30); }, 1},
                    BrokenReply{"ARawReplyThatIsNone", [] { return Fault::rawReply(Bytes(16, 0xFF)); }, 1}),
    RowName());

TEST_F(Gateway, SendsBrokenMessagesAsTheyWereOrdered)
{
    const Bytes ping = handMadePing(false);
    WireGateway changing(gateway.uri(), WireGateway::Rewrite::ForFerretDbV1);
    const Bytes whole = rawExchange(changing, ping);
    ASSERT_GT(whole.size(), 30U);

    changing.inject(Fault::shortenReply(25));
    const Bytes shortened = rawExchange(changing, ping);
    EXPECT_EQ(shortened.size(), 25U);
    EXPECT_TRUE(std::equal(shortened.begin() + 16, shortened.end(), whole.begin() + 16));

    const Bytes anything{18, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 6};
    changing.inject(Fault::rawReply(anything));
    EXPECT_EQ(rawExchange(changing, ping), anything);
}

TEST_F(Gateway, HoldsAReplyUntilItIsReleased)
{
    gateway.inject(Fault::holdReply().onCommand("insert"));
    std::string outcome = "none";
    std::thread thread([&] { outcome = Client(gateway.uri()).insert(scratch.name(), R"({"_id": 1})"); });

    EXPECT_TRUE(gateway.waitForHeldReplies(1));
    EXPECT_EQ(scratch.count("things"), 1U);
    gateway.releaseReplies();
    thread.join();

    EXPECT_EQ(outcome, "");
    EXPECT_TRUE(gateway.waitForHeldReplies(0));
}

TEST_F(Gateway, LetsGoOfAHeldReplyWhenTheClientGivesUp)
{
    gateway.inject(Fault::holdReply().onCommand("ping"));
    {
        Client client(withOptions(gateway.uri(), "socketTimeoutMS=50"));
        EXPECT_EQ(client.ping().substr(0, 7), "failed:");
    }
    EXPECT_TRUE(gateway.waitForHeldReplies(0));
    EXPECT_TRUE(gateway.waitForOpenConnections(0));
}

TEST_F(Gateway, RefusesConnectionsAndTakesThemAgainOnTheSamePort)
{
    const std::string uri = gateway.uri();
    Client open(uri);
    ASSERT_EQ(open.ping(), "");

    gateway.refuseConnections();
    EXPECT_THROW(connectTo("127.0.0.1", std::to_string(gateway.port())), std::runtime_error);
    EXPECT_EQ(open.ping(), "");
    gateway.acceptConnections();

    EXPECT_EQ(gateway.uri(), uri);
    EXPECT_EQ(Client(uri).ping(), "");
    EXPECT_EQ(gateway.acceptedConnections(), 2U);
}

TEST_F(Gateway, RefusesAndAcceptsConnectionsInSeveralThreadsAtOnce)
{
    constexpr int rounds = 20;
    std::vector<std::thread> threads;
    for (int number = 0; number < 4; ++number)
    {
        threads.emplace_back([&] {
            for (int round = 0; round < rounds; ++round)
            {
                gateway.refuseConnections();
                gateway.acceptConnections();
                Client(gateway.uri()).ping(); // fails if another thread refuses connections
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(Client(gateway.uri()).ping(), "");
    gateway.refuseConnections();
    gateway.refuseConnections();
    EXPECT_THROW(connectTo("127.0.0.1", std::to_string(gateway.port())), std::runtime_error);
}

TEST_F(Gateway, ClosesConnectionsOnRequest)
{
    Client client(gateway.uri());
    ASSERT_EQ(client.ping(), "");
    ASSERT_EQ(gateway.openConnections(), 1U);

    gateway.closeConnections();

    EXPECT_EQ(gateway.openConnections(), 0U);
    EXPECT_EQ(client.ping().substr(0, 7), "failed:");
    EXPECT_EQ(Client(gateway.uri()).ping(), "");
}

TEST_F(Gateway, KeepsCommandsBackWhileItIsPaused)
{
    Client client(gateway.uri());
    ASSERT_EQ(client.ping(), "");
    gateway.pause();
    std::string outcome = "none";
    std::thread thread([&] { outcome = client.insert(scratch.name(), R"({"_id": 1})"); });

    EXPECT_TRUE(gateway.waitForCommands("insert", 1));
    EXPECT_EQ(scratch.count("things"), 0U);
    gateway.resume();
    thread.join();

    EXPECT_EQ(outcome, "");
    EXPECT_EQ(scratch.count("things"), 1U);
}

TEST_F(Gateway, WaitsReturnFalseAfterTheirTime)
{
    using std::chrono::milliseconds;
    EXPECT_FALSE(gateway.waitForCommands("ping", 1, milliseconds(1)));
    EXPECT_FALSE(gateway.waitForOpenConnections(1, milliseconds(1)));
    EXPECT_FALSE(gateway.waitForHeldReplies(1, milliseconds(1)));
}

TEST_F(Gateway, EndsWhileClientsAreConnectedAndRepliesAreHeld)
{
    auto ending = std::make_unique<WireGateway>(server.directUri(), rewrite);
    Client idle(ending->uri());
    ASSERT_EQ(idle.ping(), "");
    ending->inject(Fault::holdReply().onCommand("buildInfo"));
    std::string outcome;
    std::thread thread([&, uri = ending->uri()] { outcome = Client(uri).command("admin", R"({"buildInfo": 1})"); });
    EXPECT_TRUE(ending->waitForHeldReplies(1));

    ending.reset();
    thread.join();

    EXPECT_EQ(outcome.substr(0, 7), "failed:");
    EXPECT_EQ(idle.ping().substr(0, 7), "failed:");
}

TEST_F(Gateway, EndsTheClientsConnectionWhenTheServerIsGoneAndServesWhenItIsBack)
{
    if (!ServerProcess::available())
        GTEST_SKIP() << "a server given by MONGODB_URI is not ended";
    ServerProcess own;
    WireGateway inFront(own.uri(), own.rewrite());
    Client client(inFront.uri());
    ASSERT_EQ(client.ping(), "");

    own.stop();
    EXPECT_TRUE(inFront.waitForOpenConnections(0));
    EXPECT_EQ(Client(inFront.uri()).ping().substr(0, 7), "failed:");

    own.start();
    EXPECT_EQ(Client(inFront.uri()).ping(), "");
}

TEST(GatewayUri, KeepsOptionsOfTheDriverAndOmitsThoseThatCannotWork)
{
    const auto behind = [](const std::string& uri) {
        const WireGateway gateway(uri, WireGateway::Rewrite::Nothing);
        const std::string own = "127.0.0.1:" + std::to_string(gateway.port());
        std::string shown = gateway.uri();
        return shown.replace(shown.find(own), own.size(), "GATEWAY");
    };

    EXPECT_EQ(behind("mongodb://localhost"), "mongodb://GATEWAY/");
    EXPECT_EQ(behind("mongodb://[::1]:1"), "mongodb://GATEWAY/");
    EXPECT_EQ(behind("mongodb://u:p%40@host:1/base"), "mongodb://u:p%40@GATEWAY/base");
    EXPECT_EQ(behind("mongodb://host/?authSource=admin&replicaSet=r&compressors=zlib&retryReads=false"),
              "mongodb://GATEWAY/?authSource=admin&retryReads=false");
    EXPECT_EQ(behind("mongodb://host/?replicaSet=r"), "mongodb://GATEWAY/");
    EXPECT_EQ(behind("mongodb://host?tls=false"), "mongodb://GATEWAY/?tls=false");
}

TEST(GatewayUri, MustNameOneHostWithoutTls)
{
    for (const char* uri :
         {"", "host:1", "mongodb+srv://host/", "mongodb://a,b/", "mongodb://", "mongodb://%2Ftmp%2Fs.sock/",
          "mongodb://[::1/", "mongodb://host/?tls=true", "mongodb://host/?SSL=true"})
        EXPECT_THROW(WireGateway(uri, WireGateway::Rewrite::Nothing), std::invalid_argument) << uri;
}

TEST(GatewayFault, MustBeADocument)
{
    EXPECT_THROW(Fault::answer("{"), std::invalid_argument);
    EXPECT_THROW(Fault::replaceReply("no"), std::invalid_argument);
}

} // namespace
} // namespace test_support
