#include "commands.h"

#include "companion/errors.h"
#include "failure.h"
#include "input.h"
#include "interrupt.h"
#include "losses.h"
#include "progress.h"
#include "query_words.h"
#include "raw_collection.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct InspectCommand
{
    std::string collection;
    std::vector<std::string> query;
    std::int64_t sample = 1000;
};

// --- check ---------------------------------------------------------------------------------------------------------

int check(const GlobalOptions& global, const InspectCommand& command)
{
    const BsonPointer query = parseQuery(command.query);
    RawCollection collection(connectionString(global.connection), command.collection);
    LossCounter losses(LossPolicy::Count);
    std::uint64_t done = 0;
    {
        const bool isShown = Progress::isShown(global.connection.quiet);
        Progress progress("checking", isShown ? collection.count(*query.get()) : 0, global.connection.quiet);
        collection.find(*query.get(), {}, [&](const RawCollection::Document& document) {
            losses.look(*document.bson, ++done);
            progress.show(done);
        });
    }
    losses.print(std::cout);
    if (!losses.foundAny() && !global.connection.quiet)
        std::cout << done << " documents come back as they are\n";
    return losses.foundAny() ? ServerRefused : Success;
}

// --- schema --------------------------------------------------------------------------------------------------------

const char* nameOfType(bson_type_t type)
{
    switch (type)
    {
    case BSON_TYPE_DOUBLE:
        return "double";
    case BSON_TYPE_UTF8:
        return "string";
    case BSON_TYPE_DOCUMENT:
        return "object";
    case BSON_TYPE_ARRAY:
        return "array";
    case BSON_TYPE_BINARY:
        return "binary";
    case BSON_TYPE_UNDEFINED:
        return "undefined";
    case BSON_TYPE_OID:
        return "id";
    case BSON_TYPE_BOOL:
        return "bool";
    case BSON_TYPE_DATE_TIME:
        return "time";
    case BSON_TYPE_NULL:
        return "null";
    case BSON_TYPE_REGEX:
        return "regex";
    case BSON_TYPE_DBPOINTER:
        return "dbpointer";
    case BSON_TYPE_CODE:
        return "code";
    case BSON_TYPE_SYMBOL:
        return "symbol";
    case BSON_TYPE_CODEWSCOPE:
        return "code with scope";
    case BSON_TYPE_INT32:
        return "int32";
    case BSON_TYPE_TIMESTAMP:
        return "timestamp";
    case BSON_TYPE_INT64:
        return "int64";
    case BSON_TYPE_DECIMAL128:
        return "decimal128";
    case BSON_TYPE_MAXKEY:
        return "max key";
    case BSON_TYPE_MINKEY:
        return "min key";
    case BSON_TYPE_EOD:
        break;
    }
    return "unknown";
}

// What is known of one path in one type.
struct Column
{
    std::uint64_t count = 0;
    std::optional<double> smallest;
    std::optional<double> largest;

    void add(double value)
    {
        smallest = smallest ? std::min(*smallest, value) : value;
        largest = largest ? std::max(*largest, value) : value;
    }
};

using Schema = std::map<std::pair<std::string, std::string>, Column>;

// Of texts and arrays it is the length.
std::optional<double> measure(const bson_iter_t& iter)
{
    std::uint32_t length = 0;
    bson_iter_t child;
    switch (bson_iter_type(&iter))
    {
    case BSON_TYPE_DOUBLE:
    case BSON_TYPE_INT32:
    case BSON_TYPE_INT64:
        return bson_iter_as_double(&iter);
    case BSON_TYPE_DATE_TIME:
        return static_cast<double>(bson_iter_date_time(&iter));
    case BSON_TYPE_UTF8:
        bson_iter_utf8(&iter, &length);
        return length;
    case BSON_TYPE_ARRAY:
        if (bson_iter_recurse(&iter, &child))
            while (bson_iter_next(&child))
                ++length;
        return length;
    case BSON_TYPE_EOD:
    case BSON_TYPE_DOCUMENT:
    case BSON_TYPE_BINARY:
    case BSON_TYPE_UNDEFINED:
    case BSON_TYPE_OID:
    case BSON_TYPE_BOOL:
    case BSON_TYPE_NULL:
    case BSON_TYPE_REGEX:
    case BSON_TYPE_DBPOINTER:
    case BSON_TYPE_CODE:
    case BSON_TYPE_SYMBOL:
    case BSON_TYPE_CODEWSCOPE:
    case BSON_TYPE_TIMESTAMP:
    case BSON_TYPE_DECIMAL128:
    case BSON_TYPE_MAXKEY:
    case BSON_TYPE_MINKEY:
        break;
    }
    return std::nullopt;
}

// A server refuses documents that are nested deeper than this, so the recursion is bounded.
constexpr int deepestLevel = 200;

void addToSchema(bson_iter_t& iter, const std::string& path, bool isArray, int level, Schema& schema)
{
    while (bson_iter_next(&iter))
    {
        const std::string key = isArray ? "[]" : bson_iter_key(&iter);
        std::string below = path;
        below.append(path.empty() ? "" : ".").append(key);
        Column& column = schema[{below, nameOfType(bson_iter_type(&iter))}];
        ++column.count;
        if (const auto value = measure(iter))
            column.add(*value);
        bson_iter_t child;
        const bool nestedArray = BSON_ITER_HOLDS_ARRAY(&iter);
        if ((nestedArray || BSON_ITER_HOLDS_DOCUMENT(&iter)) && level < deepestLevel &&
            bson_iter_recurse(&iter, &child))
            addToSchema(child, below, nestedArray, level + 1, schema);
    }
}

std::string dayOf(double milliseconds)
{
    const auto seconds = static_cast<std::time_t>(std::floor(milliseconds / 1000));
    std::tm time = {};
    std::ostringstream text;
    if (::gmtime_r(&seconds, &time))
        text << std::put_time(&time, "%Y-%m-%dT%H:%M:%SZ");
    return text.str();
}

std::string rangeOf(const std::string& type, const Column& column)
{
    if (!column.smallest)
        return "";
    if (type == "time")
        return "  " + dayOf(*column.smallest) + " .. " + dayOf(*column.largest);
    std::ostringstream text;
    text << (type == "string" || type == "array" ? "  length " : "  ") << std::setprecision(15) << *column.smallest
         << " .. " << *column.largest;
    return text.str();
}

void addDocument(const RawCollection::Document& document, Schema& schema)
{
    bson_iter_t iter;
    if (bson_iter_init(&iter, document.bson))
        addToSchema(iter, "", false, 0, schema);
}

// False when the server does not choose documents at random, and why. Every failure of another sort is the caller's.
bool visitAtRandom(RawCollection& collection, const bson_t& query, std::int64_t size, const RawCollection::Visit& visit,
                   std::string& reason)
{
    OwnedBson pipeline;
    bson_t stage;
    BSON_APPEND_DOCUMENT_BEGIN(pipeline.get(), "0", &stage);
    BSON_APPEND_DOCUMENT(&stage, "$match", &query);
    bson_append_document_end(pipeline.get(), &stage);
    BSON_APPEND_DOCUMENT_BEGIN(pipeline.get(), "1", &stage);
    bson_t sample;
    BSON_APPEND_DOCUMENT_BEGIN(&stage, "$sample", &sample);
    BSON_APPEND_INT64(&sample, "size", size);
    bson_append_document_end(&stage, &sample);
    bson_append_document_end(pipeline.get(), &stage);
    bool any = false;
    try
    {
        collection.aggregate(*pipeline.get(), [&](const RawCollection::Document& document) {
            any = true;
            visit(document);
        });
        return true;
    }
    catch (const Failure&)
    {
        throw;
    }
    catch (const std::runtime_error& error)
    {
        const auto info = companion::describe(error);
        if (any || isInterrupted() || info.kind != companion::ErrorKind::Other)
            throw;
        reason = info.text;
        return false;
    }
}

struct Sample
{
    Schema schema;
    std::uint64_t documents = 0;
    std::string choice; ///< how the documents were chosen
};

Sample takeSample(const GlobalOptions& global, const InspectCommand& command)
{
    const BsonPointer query = parseQuery(command.query);
    RawCollection collection(connectionString(global.connection), command.collection);
    const bool isCounted = command.sample == 0 && Progress::isShown(global.connection.quiet);
    Progress progress("reading",
                      isCounted ? collection.count(*query.get()) : static_cast<std::uint64_t>(command.sample),
                      global.connection.quiet);
    Sample result;
    const auto visit = [&](const RawCollection::Document& document) {
        addDocument(document, result.schema);
        progress.show(++result.documents);
    };
    std::string reason;
    if (command.sample > 0 && visitAtRandom(collection, *query.get(), command.sample, visit, reason))
        result.choice = "chosen at random by the server";
    else
    {
        RawCollection::FindOptions options;
        options.limit = command.sample;
        collection.find(*query.get(), options, visit);
        result.choice = "the first ones, since the server does not choose at random: " + reason;
    }
    if (command.sample == 0 || result.documents < static_cast<std::uint64_t>(command.sample))
        result.choice = "all that there are";
    return result;
}

int schema(const GlobalOptions& global, const InspectCommand& command)
{
    const Sample sample = takeSample(global, command);
    std::size_t width = 4;
    for (const auto& entry : sample.schema)
        width = std::max(width, entry.first.first.size());
    for (const auto& [place, column] : sample.schema)
        std::cout << std::left << std::setw(static_cast<int>(width)) << place.first << "  " << std::setw(10)
                  << place.second << "  " << std::right << std::setw(8) << column.count << rangeOf(place.second, column)
                  << '\n';
    if (!global.connection.quiet)
    {
        std::cout << sample.documents << " documents\n" << std::flush;
        std::cerr << "sample: " << sample.choice << '\n';
    }
    return sample.documents > 0 ? Success : NothingFound;
}

// --- doctor --------------------------------------------------------------------------------------------------------

// One line a step; the first step that fails ends the walk, since those behind it need it.
class Doctor
{
public:
    explicit Doctor(const GlobalOptions& global) : m_uri(connectionString(global.connection)) {}

    int examine()
    {
        const UriHandle uri(parse());
        if (!uri)
            return ConnectionError;
        // The hosts of a mongodb+srv:// string are in the name service, where the driver looks.
        if (mongoc_uri_get_hosts(uri.get()) && (!findAddress(uri.get()) || !reach()))
            return ConnectionError;
        return askServer(uri.get());
    }

private:
    static void good(const std::string& step, const std::string& text)
    {
        std::cout << "ok    " << step << ": " << text << '\n';
    }

    static bool bad(const std::string& step, const std::string& text, const std::string& advice)
    {
        std::cout << "fail  " << step << ": " << text << "; " << advice << '\n';
        return false;
    }

    mongoc_uri_t* parse()
    {
        DataBaseClient().isConnected(); // the first client of the process starts the driver
        bson_error_t error{};
        mongoc_uri_t* uri = mongoc_uri_new_with_error(m_uri.c_str(), &error);
        if (uri)
            good("string", "is a connection string");
        else
            // Where there is a password, the driver's words may quote it.
            bad("string", m_uri.find('@') == std::string::npos ? error.message : "cannot be read",
                "its form is mongodb://USER:PASSWORD@HOST:PORT/?OPTIONS, reserved characters in the parts "
                "percent-encoded");
        return uri;
    }

    bool findAddress(const mongoc_uri_t* uri)
    {
        m_host = mongoc_uri_get_hosts(uri);
        addrinfo hints = {};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int status = ::getaddrinfo(m_host->host, std::to_string(m_host->port).c_str(), &hints, &found);
        m_addresses.reset(found);
        if (status != 0)
            return bad("address", std::string(m_host->host) + ": " + ::gai_strerror(status),
                       "check the name of the host");
        good("address", std::string(m_host->host) + " is known");
        return true;
    }

    bool reach()
    {
        const std::string place = m_host->host_and_port;
        for (const addrinfo* address = m_addresses.get(); address; address = address->ai_next)
        {
            const int socket = ::socket(address->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (socket < 0)
                continue;
            const timeval patience{5, 0}; // of a connect, too
            ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
            const bool connected = ::connect(socket, address->ai_addr, address->ai_addrlen) == 0;
            ::close(socket);
            if (!connected)
                continue;
            good("port", place + " answers");
            return true;
        }
        return bad("port", place + " refuses or does not answer",
                   "check that the server runs and that no firewall stands between");
    }

    int askServer(const mongoc_uri_t* uri)
    {
        const char* user = mongoc_uri_get_username(uri);
        try
        {
            RawCollection server(m_uri, "admin.none");
            OwnedBson info;
            ask(server, R"({"buildInfo": 1})", info);
            reportTls(uri);
            OwnedBson list; // what nobody may see without a login, where the server wants one
            ask(server, R"({"listDatabases": 1, "nameOnly": true})", list);
            good("login", user ? std::string("as ") + user : "not wanted by the server");
            reportServer(*info.get());
            return Success;
        }
        catch (const std::runtime_error& error)
        {
            const auto info = companion::describe(error);
            switch (info.kind)
            {
            case companion::ErrorKind::Authentication:
                reportTls(uri);
                bad("login", info.text, "check user, password and authSource");
                return ConnectionError;
            case companion::ErrorKind::NotAuthorized:
                bad("login", info.text,
                    user ? "the user may not do this: ask for a role" : "the server wants a user: give --user");
                return ServerRefused;
            case companion::ErrorKind::Timeout:
            case companion::ErrorKind::Network:
            case companion::ErrorKind::NotConnected:
                adviseOnConnection(uri, info.text);
                return ConnectionError;
            case companion::ErrorKind::BadArgument:
            case companion::ErrorKind::DuplicateKey:
            case companion::ErrorKind::NotFound:
            case companion::ErrorKind::TooLarge:
            case companion::ErrorKind::Other:
                break;
            }
            bad("server", info.text, "see the server's log");
            return ServerRefused;
        }
    }

    static void ask(RawCollection& server, const std::string& command, OwnedBson& reply)
    {
        server.command(*parseJson(command, "the command").get(), reply);
    }

    void reportTls(const mongoc_uri_t* uri)
    {
        if (!m_isTlsReported)
            good("tls", mongoc_uri_get_tls(uri) ? "agreed on" : "not used; what is sent can be read on the way");
        m_isTlsReported = true;
    }

    // The driver says only in words what went wrong behind the open port.
    static void adviseOnConnection(const mongoc_uri_t* uri, const std::string& text)
    {
        const bool isTls = mongoc_uri_get_tls(uri);
        const bool isAboutTls = text.find("TLS") != std::string::npos || text.find("certificate") != std::string::npos;
        if (isTls && isAboutTls)
            bad("tls", text, "check tlsCAFile, and that the certificate is for this host; or the server has no TLS");
        else if (mongoc_uri_get_replica_set(uri))
            bad("server", text, "check that replicaSet is its name there");
        else
            bad("server", text,
                isTls ? "check that a server of this kind listens there, with TLS"
                      : "check that a server of this kind listens there; if it wants TLS, add tls=true to the string");
    }

    static void reportServer(const bson_t& reply)
    {
        bson_iter_t iter;
        if (bson_iter_init_find(&iter, &reply, "version") && BSON_ITER_HOLDS_UTF8(&iter))
            good("version", bson_iter_utf8(&iter, nullptr));
        if (bson_iter_init_find(&iter, &reply, "maxBsonObjectSize"))
            good("limit", "documents of up to " + std::to_string(bson_iter_as_int64(&iter)) + " bytes");
        if (bson_iter_init_find(&iter, &reply, "ferretdbVersion"))
            good("limit", "arrays must have the keys 0, 1, 2 ...; undefined and null differ from other servers");
    }

    struct FreeAddresses
    {
        void operator()(addrinfo* addresses) const noexcept { ::freeaddrinfo(addresses); }
    };

    const std::string m_uri;
    bool m_isTlsReported = false;
    const mongoc_host_list_t* m_host = nullptr;
    std::unique_ptr<addrinfo, FreeAddresses> m_addresses;
};

} // namespace

void addInspectionCommands(CLI::App& program, const GlobalOptions& global, Work& work)
{
    const auto command = std::make_shared<InspectCommand>();
    CLI::App* app = program.add_subcommand("check", "Name what the library's document model would drop or bend");
    app->add_option("collection", command->collection, "DATABASE.COLLECTION")->required();
    app->add_option("query", command->query, queryHelp);
    app->callback([=, &global, &work] { work = [=, &global] { return check(global, *command); }; });

    app = program.add_subcommand("schema", "Print paths, types, counts and ranges of a sample of documents");
    app->add_option("collection", command->collection, "DATABASE.COLLECTION")->required();
    app->add_option("query", command->query, queryHelp);
    app->add_option("--sample", command->sample,
                    "Documents to look at, chosen at random where the server can do that ($sample), else the first "
                    "ones; 1000 unless given, 0 for all")
        ->check(CLI::NonNegativeNumber);
    app->callback([=, &global, &work] { work = [=, &global] { return schema(global, *command); }; });

    app = program.add_subcommand("doctor", "Walk address, TLS, login and server, and say what is wrong");
    app->callback([&global, &work] { work = [&global] { return Doctor(global).examine(); }; });
}
