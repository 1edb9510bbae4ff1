#include "doctor.h"

#include "dbc/errors.h"
#include "failure.h"
#include "host_walk.h"
#include "input.h"
#include "raw_collection.h"

#include <set>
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
        // The hosts of a mongodb+srv:// string are in DNS, where the driver looks them up.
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
            reportSuccess("string", "is a connection string");
        else
            // Where there is a password, the driver's words may quote it.
            reportFailure("string", m_uri.find('@') == std::string::npos ? error.message : "cannot be read",
                          "its form is mongodb://USER:PASSWORD@HOST:PORT/?OPTIONS, reserved characters in the parts "
                          "percent-encoded");
        return uri;
    }

    // Every host is checked: a set that lost a member still answers, and nobody notices.
    bool lookAtHosts(const mongoc_uri_t& uri)
    {
        std::set<std::string> seen;
        for (const auto* host = mongoc_uri_get_hosts(&uri); host; host = host->next)
            seen.insert(host->host_and_port);
        for (const auto* host = mongoc_uri_get_hosts(&uri); host; host = host->next)
        {
            if (count(lookAtHost(uri, *host)) && findsMembers(uri))
                lookAtMembers(uri, *host, seen);
        }
        m_isTlsReported = !seen.empty() && mongoc_uri_get_tls(&uri);
        if (m_isMemberUnresolved && !mongoc_check_version(1, 30, 0))
            return reportFailure("server",
                                 std::string("not asked: libmongoc ") + mongoc_get_version() +
                                     " would hang, since the set names a member that cannot be resolved",
                                 "name this member in the connection string too, or use libmongoc 1.30 or later");
        return m_isAnyReached || !m_isAnyMissed; // the list of a mongodb+srv:// string is empty until it is needed
    }

    // With one host and no set the driver takes this host alone.
    static bool findsMembers(const mongoc_uri_t& uri)
    {
        const bool isSet = mongoc_uri_get_replica_set(&uri) || mongoc_uri_get_hosts(&uri)->next;
        return !mongoc_uri_get_option_as_bool(&uri, MONGOC_URI_DIRECTCONNECTION, !isSet);
    }

    void lookAtMembers(const mongoc_uri_t& uri, const mongoc_host_list_t& host, std::set<std::string>& seen)
    {
        for (const std::string& member : membersNamedBy(uri, host))
        {
            const UriHandle address(mongoc_uri_new(("mongodb://" + member + "/").c_str()));
            if (!address || !seen.insert(mongoc_uri_get_hosts(address.get())->host_and_port).second)
                continue;
            reportSuccess("member", std::string(host.host_and_port) + " names " + member);
            const HostState state = lookAtHost(uri, *mongoc_uri_get_hosts(address.get()));
            count(state);
            m_isMemberUnresolved = m_isMemberUnresolved || state == HostState::Unresolved;
        }
    }

    bool count(HostState state)
    {
        const bool isGood = state == HostState::Good;
        m_isAnyReached = m_isAnyReached || isGood;
        m_isAnyMissed = m_isAnyMissed || !isGood;
        return isGood;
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
            reportSuccess("login", user ? std::string("as ") + user : "not wanted by the server");
            reportServer(*info.get());
            return Success;
        }
        catch (const std::runtime_error& error)
        {
            const auto info = dbc::describe(error);
            switch (info.kind)
            {
            case dbc::ErrorKind::Authentication:
                reportTls(uri);
                reportFailure("login", info.text, "check user, password and authSource");
                return ConnectionError;
            case dbc::ErrorKind::NotAuthorized:
                reportFailure("login", info.text,
                              user ? "the user may not do this: ask for a role"
                                   : "the server wants a user: give --user");
                return ServerRefused;
            case dbc::ErrorKind::Timeout:
            case dbc::ErrorKind::Network:
            case dbc::ErrorKind::NotConnected:
                adviseOnConnection(uri, info.text);
                return ConnectionError;
            case dbc::ErrorKind::BadArgument:
            case dbc::ErrorKind::DuplicateKey:
            case dbc::ErrorKind::NotFound:
            case dbc::ErrorKind::TooLarge:
            case dbc::ErrorKind::Other:
                break;
            }
            reportFailure("server", info.text, "see the server's log");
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
            reportSuccess("tls",
                          mongoc_uri_get_tls(uri) ? "agreed on" : "not used; what is sent can be read on the way");
        m_isTlsReported = true;
    }

    // The driver says only in words what went wrong behind the open port.
    static void adviseOnConnection(const mongoc_uri_t* uri, const std::string& text)
    {
        const bool isTls = mongoc_uri_get_tls(uri);
        const bool isAboutTls = text.find("TLS") != std::string::npos || text.find("certificate") != std::string::npos;
        if (isTls && isAboutTls)
            reportFailure("tls", text,
                          "check tlsCAFile, and that the certificate is for this host; or the server has no TLS");
        else if (mongoc_uri_get_replica_set(uri))
            reportFailure("server", text, "check that replicaSet is its name there");
        else if (mongoc_uri_get_hosts(uri) && mongoc_uri_get_hosts(uri)->next)
            reportFailure("server", text, "several hosts must be of one replica set, or mongos; else name one of them");
        else
            reportFailure(
                "server", text,
                isTls ? "check that a server of this kind listens there, with TLS"
                      : "check that a server of this kind listens there; if it wants TLS, add tls=true to the string");
    }

    static void reportServer(const bson_t& reply)
    {
        bson_iter_t iter;
        if (bson_iter_init_find(&iter, &reply, "version") && BSON_ITER_HOLDS_UTF8(&iter))
            reportSuccess("version", bson_iter_utf8(&iter, nullptr));
        if (bson_iter_init_find(&iter, &reply, "maxBsonObjectSize"))
            reportSuccess("limit", "documents of up to " + std::to_string(bson_iter_as_int64(&iter)) + " bytes");
        if (bson_iter_init_find(&iter, &reply, "ferretdbVersion"))
            reportSuccess("limit",
                          "arrays must have the keys 0, 1, 2 ...; undefined and null differ from other servers");
    }

    const std::string m_uri;
    bool m_isTlsReported = false;
    bool m_isAnyReached = false;
    bool m_isAnyMissed = false;
    bool m_isMemberUnresolved = false;
};

} // namespace

int examineConnection(const GlobalOptions& global)
{
    return Doctor(global).examine();
}
