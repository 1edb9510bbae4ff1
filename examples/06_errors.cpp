// SPDX-FileCopyrightText: 2026 The database_client authors
// SPDX-License-Identifier: MIT

// Distinguishes an unreachable server, a wrong password and a duplicate key. The connection string must contain a user.
#include "example.h"

#include <dbc/collection.h>
#include <dbc/log.h>

#include <iostream>
#include <stdexcept>

namespace {

const char* advice(const dbc::ServerError& error)
{
    switch (error.kind())
    {
    case dbc::ErrorKind::Network:
    case dbc::ErrorKind::Timeout:
        return "start the server, or correct the address";
    case dbc::ErrorKind::Authentication:
        return "correct the user name, the password or authSource";
    case dbc::ErrorKind::DuplicateKey:
        return "take another id, or update the document";
    default:
        return error.mayRetry() ? "try again" : "see the text of the error";
    }
}

void insertOrder17(const std::string& uri)
try
{
    DataBaseClient client;
    client.connect(uri); // sends nothing: the first operation reports an unreachable server or a wrong password
    dbc::Collection orders(client, databaseOf(client), "example_orders");
    orders.insertOne({{"_id", 17}, {"item", "cup"}});
    std::cout << "inserted\n";
}
catch (const dbc::ServerError& error)
{
    std::cout << dbc::nameOf(error.kind()) << ": " << advice(error) << '\n';
}
catch (const std::exception& error) // a wrong call, or an invalid connection string
{
    std::cout << error.what() << '\n';
}

// Replaces the password in mongodb://user:password@host.
std::string withPassword(std::string uri, const std::string& password)
{
    const std::size_t at = uri.find('@');
    if (at == std::string::npos)
        throw std::invalid_argument("the connection string contains no user: use scripts/with-server --auth");
    const std::size_t begin = uri.rfind(':', at) + 1;
    return uri.replace(begin, at - begin, password);
}

} // namespace

int main(int argc, char** argv)
try
{
    dbc::setLogHandler({}); // turns the driver's log off
    const std::string uri = uriFrom(argc, argv);
    insertOrder17("mongodb://127.0.0.1:1/"); // no server uses port 1
    insertOrder17(withPassword(uri, "wrong"));
    insertOrder17(uri);
    insertOrder17(uri);

    DataBaseClient client;
    client.connect(uri);
    dbc::Collection(client, databaseOf(client), "example_orders").removeOne({{"_id", 17}});
}
catch (const std::exception& problem)
{
    std::cerr << problem.what() << '\n';
    return 1;
}
