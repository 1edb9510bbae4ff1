// SPDX-FileCopyrightText: 2026 The database_client authors
// SPDX-License-Identifier: MIT

#include "database_client.h"
#include "factories.h"
#include "thrown_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// Nothing listens there, and nothing asks: connecting sends nothing.
constexpr const char* nowhere = "mongodb://127.0.0.1:1/";

constexpr const char* failed = "runtime_error: Connection failed";

std::string failureOf(DataBaseClient& client, const std::string& uri)
{
    return test_support::thrownText([&] { client.connect(uri); });
}

TEST(ClientUri, NamesHostPortAndDatabase)
{
    EXPECT_EQ(DataBaseClient::uri("dbhost", 27017, "", "", "test"), "mongodb://dbhost:27017/test");
}

TEST(ClientUri, CarriesUserAndPassword)
{
    EXPECT_EQ(DataBaseClient::uri("dbhost", 27017, "u", "p", "test"), "mongodb://u:p@dbhost:27017/test");
}

TEST(ClientUri, ContainsCredentialsOnlyIfUserAndPasswordAreSet)
{
    EXPECT_EQ(DataBaseClient::uri("h", 1, "", "p", "d"), "mongodb://h:1/d");
    EXPECT_EQ(DataBaseClient::uri("h", 1, "u", "", "d"), "mongodb://h:1/d");
}

TEST(ClientUri, EndsInASlashWithoutADatabase)
{
    EXPECT_EQ(DataBaseClient::uri("h", 1, "u", "p", ""), "mongodb://u:p@h:1/");
    EXPECT_EQ(DataBaseClient::uri("dbhost", 27017, "", "", ""), "mongodb://dbhost:27017/");
}

TEST(ClientUri, WritesAnyPortWithItsSign)
{
    EXPECT_EQ(DataBaseClient::uri("h", -5, "", "", "d"), "mongodb://h:-5/d");
    EXPECT_EQ(DataBaseClient::uri("h", 123456, "", "", "d"), "mongodb://h:123456/d");
}

TEST(ClientUri, EscapesNothing)
{
    EXPECT_EQ(DataBaseClient::uri("h", 1, "u@/", "p@s:w%?", "d b?"), "mongodb://u@/:p@s:w%?@h:1/d b?");
}

TEST(Connection, ToAnUnreachableServerSucceedsAtOnce)
{
    DataBaseClient client;
    client.connect(nowhere);
    EXPECT_TRUE(client.isConnected());
}

TEST(Connection, EndsWithDisconnectWhichMayBeCalledTwice)
{
    DataBaseClient client;
    client.connect(nowhere);
    client.disconnect();
    EXPECT_FALSE(client.isConnected());
    client.disconnect();
    EXPECT_FALSE(client.isConnected());
}

TEST(Connection, IsReplacedByTheNextOne)
{
    DataBaseClient client;
    client.connect("mongodb://127.0.0.1:1/first");
    client.connect("mongodb://127.0.0.1:1/second");

    std::string name;
    client.getDatabaseName(name);
    EXPECT_EQ(name, "second");
}

TEST(Connection, FailsForAnInvalidConnectionString)
{
    for (const char* text : {"", "dbhost", "http://dbhost/", "mongodb://", "mongodb://h:99999/", "mongodb://u%@h/"})
    {
        DataBaseClient client;
        EXPECT_EQ(failureOf(client, text), failed) << text;
        EXPECT_FALSE(client.isConnected()) << text;
    }
}

TEST(Connection, IsLostWhenTheNextOneFails)
{
    DataBaseClient client;
    client.connect(nowhere);
    EXPECT_EQ(failureOf(client, "no connection string"), failed);
    EXPECT_FALSE(client.isConnected());
}

TEST(Connection, SucceedsAfterAFailedOne)
{
    DataBaseClient client;
    failureOf(client, "no connection string");
    client.connect(nowhere);
    EXPECT_TRUE(client.isConnected());
}

TEST(Connection, FailsForReservedCharactersUnlessTheyAreEscaped)
{
    DataBaseClient client;
    EXPECT_EQ(failureOf(client, DataBaseClient::uri("127.0.0.1", 1, "u", "p@:/%", "d")), failed);
    EXPECT_EQ(failureOf(client, "mongodb://u:p%40%3A%2F%25@127.0.0.1:1/d"), "");
    EXPECT_TRUE(client.isConnected());
}

TEST(DatabaseName, IsThatOfTheConnectionString)
{
    DataBaseClient client;
    client.connect("test", "127.0.0.1", 1, "", "");
    std::string name = "replaced";
    client.getDatabaseName(name);
    EXPECT_EQ(name, "test");
}

TEST(DatabaseName, IsEmptyIfTheConnectionStringHasNoDatabase)
{
    DataBaseClient client;
    client.connect("127.0.0.1", 1);
    std::string name = "replaced";
    client.getDatabaseName(name);
    EXPECT_EQ(name, "");
}

TEST(DatabaseName, IsEmptyWithoutAConnection)
{
    DataBaseClient client;
    std::string name = "replaced";
    client.getDatabaseName(name);
    EXPECT_EQ(name, "");
}

TEST(NewId, HasTwentyFourLowerCaseHexadecimalDigits)
{
    const DataBaseClient client;
    const std::string id = client.createId();
    EXPECT_EQ(id.size(), 24U);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
}

TEST(NewId, IsNeverTheSameTwice)
{
    const DataBaseClient client;
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i)
        ids.insert(client.createId());
    EXPECT_EQ(ids.size(), 1000U);
}

TEST(SharedClient, IsAlwaysTheSame)
{
    EXPECT_NE(DataBaseClient::instance(), nullptr);
    EXPECT_EQ(DataBaseClient::instance(), DataBaseClient::instance());
}

TEST(OwnedClient, IsANewClientEveryTime)
{
    const std::unique_ptr<DataBaseClient> first(createDataBaseClient());
    const std::unique_ptr<DataBaseClient> second(createDataBaseClient());
    EXPECT_NE(first, second);
    EXPECT_NE(first.get(), DataBaseClient::instance());

    first->connect(nowhere);
    EXPECT_FALSE(second->isConnected());
}

} // namespace
