// SPDX-FileCopyrightText: 2026 The database_client authors
// SPDX-License-Identifier: MIT

#include "connection_uri.h"

#include "database_client.h"

#include <string>

const char* const uriForm =
    "its format is mongodb://USER:PASSWORD@HOST:PORT/?OPTIONS, with reserved characters percent-encoded";

ParsedUri parseUri(const std::string& text)
{
    DataBaseClient().isConnected(); // the first client initializes the driver
    bson_error_t error{};
    ParsedUri parsed;
    parsed.uri.reset(mongoc_uri_new_with_error(text.c_str(), &error));
    if (!parsed.uri && text.find('@') == std::string::npos)
        parsed.error = error.message;
    return parsed;
}
