// SPDX-FileCopyrightText: 2026 The database_client authors
// SPDX-License-Identifier: MIT

// Writes the inputs from which the fuzzers start, one file for each kind of content: make_corpus FOLDER

#include "bson_handles.h"
#include "model/operation.h"

#include <bson/bson.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

class Corpus
{
public:
    /// What is added to the corpus is also added to @p other, with the name of this one before its own.
    Corpus(const std::filesystem::path& root, const std::string& target, const Corpus* other = nullptr)
        : m_folder(root / target), m_target(target), m_other(other)
    {
        std::filesystem::create_directories(m_folder);
    }

    void add(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(m_folder / name, std::ios::binary) << bytes;
        if (m_other)
            m_other->add(m_target + '-' + name, bytes);
    }

    void add(const std::string& name, const bson_t* bson) const
    {
        add(name, std::string(reinterpret_cast<const char*>(bson_get_data(bson)), bson->len));
    }

private:
    std::filesystem::path m_folder;
    std::string m_target;
    const Corpus* m_other;
};

const std::vector<std::pair<std::string, std::string>>& texts()
{
    static const std::vector<std::pair<std::string, std::string>> all{
        {"empty", "{}"},
        {"double", R"({"d": {"$numberDouble": "1.5"}, "i": {"$numberDouble": "-0.0"}})"},
        {"string", R"({"s": "text", "e": "", "u": "\u00e4\u20ac", "z": "ab\u0000cd"})"},
        {"group", R"({"g": {"inner": {"x": 1}}})"},
        {"array", R"({"a": [1, "s", [2, {"y": 3}]]})"},
        {"array-of-eleven", R"({"a": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]})"},
        {"binary",
         R"({"b": {"$binary": {"base64": "AQID/w==", "subType": "00"}}, "e": {"$binary": {"base64": "", "subType": "04"}}})"},
        {"id", R"({"i": {"$oid": "507f1f77bcf86cd799439011"}})"},
        {"bool", R"({"t": true, "f": false})"},
        {"time", R"({"t": {"$date": {"$numberLong": "-1500000000000"}}})"},
        {"null", R"({"n": null, "b": 1})"},
        {"regex", R"({"r": {"$regularExpression": {"pattern": "^a", "options": "xi"}}})"},
        {"int32", R"({"i": 2147483647, "m": -2147483648})"},
        {"int64", R"({"i": {"$numberLong": "9223372036854775807"}})"},
        {"undefined", R"({"u": {"$undefined": true}})"},
        {"symbol", R"({"s": {"$symbol": "text"}})"},
        {"code", R"({"c": {"$code": "f"}, "s": {"$code": "f", "$scope": {"x": 1}}})"},
        {"timestamp", R"({"t": {"$timestamp": {"t": 1, "i": 2}}})"},
        {"decimal128", R"({"d": {"$numberDecimal": "1.5"}})"},
        {"min-and-max-key", R"({"min": {"$minKey": 1}, "max": {"$maxKey": 1}})"},
        {"dbpointer", R"({"p": {"$dbPointer": {"$ref": "c", "$id": {"$oid": "507f1f77bcf86cd799439011"}}}})"},
        {"path-in-key", R"({"a/b": 1, "a": {"/top": 2, "//": 3}, "l": [{"x/y": 4}]})"},
        {"empty-key", R"({"a": 1, "": 2, "b": {"": {"c": 3}}})"},
        {"operators", R"({"$or": [{"n": {"$gt": 1}}, {"s": {"$regex": "^a", "$options": "i"}}]})"},
    };
    return all;
}

void makeConversions(const std::filesystem::path& root)
{
    const Corpus valueCorpus(root, "value");
    const Corpus bsonCorpus(root, "bson", &valueCorpus);
    const Corpus jsonCorpus(root, "json", &valueCorpus);
    for (const auto& [name, text] : texts())
    {
        jsonCorpus.add(name, text);
        bson_error_t error;
        OwnedBson bson;
        if (!bson_init_from_json(bson.get(), text.c_str(), -1, &error))
            throw std::runtime_error(name + ": " + error.message);
        bsonCorpus.add(name, bson.get());
    }
    jsonCorpus.add("no-json", "not json");
    jsonCorpus.add("cut-short", R"({"a": [1, {"b")");
    jsonCorpus.add("nested-ninety-levels", std::string(90, '[') + std::string(90, ']'));
    jsonCorpus.add("legacy-forms",
                   R"({"b": {"$binary": "AQID", "$type": "00"}, "r": {"$regex": "a", "$options": "i"}})");

    OwnedBson repeated;
    BSON_APPEND_INT32(repeated.get(), "a", 1);
    BSON_APPEND_UTF8(repeated.get(), "a", "second");
    BSON_APPEND_INT32(repeated.get(), "a/b", 3);
    bsonCorpus.add("repeated-keys", repeated.get());
    OwnedBson latin;
    BSON_APPEND_UTF8(latin.get(), "a", "\xe4");
    bsonCorpus.add("text-that-is-not-utf-8", latin.get());
    std::string whole(reinterpret_cast<const char*>(bson_get_data(repeated.get())), repeated.get()->len);
    bsonCorpus.add("cut-short", whole.substr(0, whole.size() / 2));
    whole[4] = 0x7e;
    bsonCorpus.add("unknown-kind", whole);
}

std::string lengthAndText(const std::string& text)
{
    return static_cast<char>(text.size()) + text;
}

// The form that fuzz_key_path reads.
std::string encode(const Operation& operation)
{
    std::string bytes;
    bytes += static_cast<char>(operation.kind);
    bytes += static_cast<char>(operation.subject % 8 + operation.other % 8 * 8);
    bytes += lengthAndText(operation.key);
    bytes += static_cast<char>(1U + 2U + 4U + static_cast<unsigned>(operation.index + 1) * 16U);
    bytes += lengthAndText(operation.text) + lengthAndText(operation.options);
    for (unsigned shift = 0; shift < 64; shift += 8)
        bytes += static_cast<char>(static_cast<unsigned long>(operation.number) >> shift);
    return bytes;
}

void makeSequences(const std::filesystem::path& root)
{
    const Corpus corpus(root, "key_path");
    std::mt19937_64 random(1);
    char choice = 0;
    for (const auto& system : {propertySystem(), documentSystem(), filterSystem()})
    {
        for (int i = 0; i < 4; ++i)
        {
            std::string bytes(1, choice);
            for (int step = 0; step < 20; ++step)
                bytes += encode(randomOperation(random, system.operations.size(), system.subjects));
            corpus.add(system.name + "-" + std::to_string(i), bytes);
        }
        ++choice;
    }
}

void makeServerDocuments(const std::filesystem::path& root)
{
    const Corpus corpus(root, "server_document");
    const std::vector<std::pair<std::string, std::string>> documents{
        {"record",
         R"({"_id": {"$oid": "507f1f77bcf86cd799439011"}, "length": {"$numberLong": "7"}, "chunkSize": 261120,
             "uploadDate": {"$date": {"$numberLong": "1500000000000"}}, "filename": "f", "contentType": "text/plain",
             "metadata": {"owner": "ada"}})"},
        {"record-with-an-object-as-id", R"({"_id": {"a": [1, "x"]}, "length": 7, "chunkSize": 1.0})"},
        {"record-of-other-types", R"({"_id": null, "length": "7", "chunkSize": true, "metadata": []})"},
        {"error",
         R"({"ok": 0, "errmsg": "no", "code": 11600, "codeName": "Interrupted", "errorLabels": ["A", 1, "B"]})"},
        {"write-error", R"({"ok": 1, "writeErrors": [{"index": 0, "code": 0, "errmsg": "unknown modifier"}]})"},
        {"without-an-id", R"({"a": 1, "b": {"_id": 2}})"},
        {"empty", "{}"},
    };
    for (const auto& [name, text] : documents)
    {
        bson_error_t error;
        OwnedBson bson;
        if (!bson_init_from_json(bson.get(), text.c_str(), -1, &error))
            throw std::runtime_error(name + ": " + error.message);
        corpus.add(name, bson.get());
        const std::string bytes(reinterpret_cast<const char*>(bson_get_data(bson.get())), bson.get()->len);
        corpus.add(name + "-cut-short", bytes.substr(0, bytes.size() / 2));
    }
    OwnedBson inner;
    BSON_APPEND_INT32(inner.get(), "a", 1);
    OwnedBson record;
    BSON_APPEND_DOCUMENT(record.get(), "_id", inner.get());
    BSON_APPEND_INT32(record.get(), "length", 1);
    BSON_APPEND_INT32(record.get(), "chunkSize", 1);
    std::string bytes(reinterpret_cast<const char*>(bson_get_data(record.get())), record.get()->len);
    bytes[bytes.find('a', 13) - 1] = 0x7e; // the type of the field in the "_id"
    corpus.add("record-whose-id-is-malformed", bytes);
}

void makeNames(const std::filesystem::path& root)
{
    const Corpus names(root, "collection_name");
    names.add("usual", "database.collection");
    names.add("further-dots", "a.b.c");
    names.add("without-a-dot", "abc");
    names.add("no-database", ".x");
    names.add("no-collection", "x.");
    names.add("empty", "");
    names.add("zero-byte", std::string("a\0.b", 4));

    const Corpus strings(root, "connection_string");
    const std::vector<std::pair<std::string, std::string>> uris{
        {"usual", "mongodb://localhost:27017/test"},
        {"credentials", "mongodb://user:p%40ss@localhost:27017/test?authSource=admin"},
        {"reserved-characters", "mongodb://us/er:p@ss:wo?rd@localhost:27017/te st"},
        {"several-hosts", "mongodb://a:1,b:2,[::1]:3/?replicaSet=r"},
        {"socket", "mongodb://%2Ftmp%2Fmongodb.sock/"},
        {"time-limits", "mongodb://h/?connectTimeoutMS=5&socketTimeoutMS=6&serverSelectionTimeoutMS=7"},
        {"concerns", "mongodb://h/?w=majority&journal=true&readConcernLevel=local&readPreference=nearest"},
        {"mechanism", "mongodb://u:p@h/?authMechanism=SCRAM-SHA-256&authMechanismProperties=A:b"},
        {"tls", "mongodb://h/?tls=true&tlsAllowInvalidHostnames=true"},
        {"no-string", "not a connection string"},
        {"empty", ""},
        {"bad-escape", "mongodb://u%zz@h/"},
    };
    for (const auto& [name, uri] : uris)
        strings.add(name, std::string(1, '\0') + uri);
    strings.add("parts", std::string("\x01\x89\x69\0\0", 5) + lengthAndText("h") + lengthAndText("u") +
                             lengthAndText("p") + lengthAndText("d"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: make_corpus FOLDER\n";
        return 2;
    }
    makeConversions(argv[1]);
    makeSequences(argv[1]);
    makeServerDocuments(argv[1]);
    makeNames(argv[1]);
}
