#include "doctor.h"

#include "companion/errors.h"
#include "failure.h"
#include "host_walk.h"
#include "input.h"
#include "raw_collection.h"

#include <stdexcept>
#include <string>

namespace {

// One line a step. A step that fails ends the walk, since those behind it need it; of several hosts, that of its host.
class Doctor
{
public:
    explicit Doctor(const GlobalOptions& global) : m_uri(connectionString(global.connection)) {}

    int examine()
    {
        const UriHandle uri(parse());
        // The hosts of a mongodb+srv:// string are in the name service, where the driver looks.
        if (!uri || !lookAtHosts(*uri))
            return ConnectionError;
        const int status = askServer(uri.get());
        return status == Success && m_isAnyMissed ? ConnectionError : status;
    }

private:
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

    // Every one is looked at: a set that lost a member still answers, and nobody notices.
    bool lookAtHosts(const mongoc_uri_t& uri)
    {
        for (const auto* host = mongoc_uri_get_hosts(&uri); host; host = host->next)
        {
            if (lookAtHost(uri, *host))
                m_isAnyReached = true;
            else
                m_isAnyMissed = true;
            m_isTlsReported = mongoc_uri_get_tls(&uri);
        }
        return m_isAnyReached || !m_isAnyMissed; // a mongodb+srv:// string has none, as long as nobody asks for them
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
        else if (mongoc_uri_get_hosts(uri) && mongoc_uri_get_hosts(uri)->next)
            bad("server", text, "several hosts must be of one replica set, or mongos; else name one of them");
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

    const std::string m_uri;
    bool m_isTlsReported = false;
    bool m_isAnyReached = false;
    bool m_isAnyMissed = false;
};

} // namespace

int examineConnection(const GlobalOptions& global)
{
    return Doctor(global).examine();
}
