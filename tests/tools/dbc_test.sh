#!/usr/bin/env bash
# usage: dbc_test.sh PROGRAM BEHAVIOUR
# Runs the tool as a person types it and compares what it prints and how it ends. Needs scripts/with-server around it.
set -euo pipefail

program=$1
behaviour=$2
: "${DATABASE_CLIENT_TEST_URI:?run through scripts/with-server}"
export DBC_URI=$DATABASE_CLIENT_TEST_URI

database="dbc_test_${RANDOM}_$$"
folder=$(mktemp -d)
cleanup() {
    # The tool has no command that drops a database; its collections are emptied.
    for collection in c d; do "$program" -q remove "$database.$collection" --all >/dev/null 2>&1 || true; done
    rm -rf "$folder"
}
trap cleanup EXIT

fail() {
    printf 'FAILED: %s\n' "$*" >&2
    exit 1
}

# dbc ARGUMENT... ; its output is in $out, its messages in $err, its status in $status. The driver's warning about
# endSessions, which one server does not know, is no message of ours.
dbc() {
    status=0
    "$program" "$@" >"$folder/out" 2>"$folder/err" || status=$?
    out=$(cat "$folder/out")
    err=$(grep -v 'endSessions' "$folder/err" || true)
}

expect_status() { [[ $status == "$1" ]] || fail "status $status instead of $1; output: $out; messages: $err"; }
expect_out() { [[ $out == "$1" ]] || fail "printed: $out; expected: $1"; }
expect_err() { [[ $err == *"$1"* ]] || fail "messages: $err; expected in them: $1"; }

fill() { # documents with n from 0 to $1 - 1
    local number
    for ((number = 0; number < $1; ++number)); do printf '{"n": %d, "even": %s}\n' "$number" "$((number % 2))"; done |
        "$program" -q import "$database.c" 2>/dev/null
}

FindPrintsDocumentsAsTheyAreStored() {
    dbc insert "$database.c" '{"_id": 1, "z": null, "a": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], "d": {"$date": "2020-01-01T00:00:00Z"}}'
    expect_status 0
    expect_out "inserted 1"
    dbc find "$database.c"
    expect_status 0
    expect_out '{ "_id" : 1, "z" : null, "a" : [ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 ], "d" : { "$date" : "2020-01-01T00:00:00Z" } }'
}

FindWritesEveryDialect() {
    dbc insert "$database.c" '{"_id": 1, "d": {"$date": {"$numberLong": "0"}}}'
    dbc --dialect canonical find "$database.c"
    expect_out '{ "_id" : { "$numberInt" : "1" }, "d" : { "$date" : { "$numberLong" : "0" } } }'
    dbc --dialect legacy find "$database.c"
    expect_out '{ "_id" : 1, "d" : { "$date" : 0 } }'
    dbc find "$database.c" --array
    expect_out $'[\n{ "_id" : 1, "d" : { "$date" : "1970-01-01T00:00:00Z" } }\n]'
}

FindTakesSortFieldsLimitAndSkip() {
    fill 5
    dbc find "$database.c" --sort '{"n": -1}' --fields '{"_id": 0, "n": 1}' --limit 2 --skip 1
    expect_status 0
    expect_out $'{ "n" : 3 }\n{ "n" : 2 }'
}

FindTakesAQueryAsWords() {
    fill 10
    dbc count "$database.c" 'n>=3' 'n<7' 'even=1'
    expect_out 2
    dbc count "$database.c" 'n!=0'
    expect_out 9
    dbc count "$database.c" 'n?'
    expect_out 10
    dbc count "$database.c" '!n'
    expect_status 1
    expect_out 0
}

WordsTakeTextsPatternsAndIds() {
    dbc insert "$database.c" '{"_id": {"$oid": "507f1f77bcf86cd799439011"}, "name": "Ada L", "code": "5"}'
    dbc count "$database.c" 'name=Ada L'
    expect_out 1
    dbc count "$database.c" 'name~^Ada'
    expect_out 1
    dbc count "$database.c" 'code="5"'
    expect_out 1
    dbc count "$database.c" 'code=5'
    expect_out 0
    dbc count "$database.c" '_id=507f1f77bcf86cd799439011'
    expect_out 1
}

FindOfNothingEndsWithStatusOne() {
    dbc find "$database.c" 'n=1'
    expect_status 1
    expect_out ""
}

AQueryThatIsNotJsonIsAUsageError() {
    dbc find "$database.c" '{"n": }'
    expect_status 2
    expect_err "the query is not JSON"
    dbc find "$database.c" 'nonsense'
    expect_status 2
    expect_err "not a condition: nonsense"
}

ACollectionWithoutADatabaseIsAUsageError() {
    dbc find alone
    expect_status 2
    expect_err "DATABASE.COLLECTION"
}

UpdateChangesTheFirstMatchOrAll() {
    fill 4
    dbc update "$database.c" 'even=0' -d '{"state": "x"}'
    expect_status 0
    dbc count "$database.c" 'state=x'
    expect_out 1
    dbc update "$database.c" 'even=0' -d '{"state": "y"}' --multi
    dbc count "$database.c" 'state=y'
    expect_out 2
    dbc update "$database.c" 'n=100' -d '{"state": "z"}' --upsert
    dbc count "$database.c" 'n=100' 'state=z'
    expect_out 1
    dbc update "$database.c" 'n=100' -d '{"state": ""}' -o unset
    dbc count "$database.c" 'state=z'
    expect_out 0
}

UpdateRefusesWhatTheModelWouldDrop() {
    fill 2
    dbc update "$database.c" '{"n": null}' -d '{"state": "x"}' --multi
    expect_status 2
    expect_err "null is dropped"
    dbc count "$database.c" 'state=x'
    expect_out 0
}

RemoveRefusesAQueryThatWouldMatchEverythingOnceANullIsDropped() {
    fill 3
    dbc remove "$database.c" '{"n": null}'
    expect_status 2
    dbc count "$database.c"
    expect_out 3
    dbc remove "$database.c"
    expect_status 2
    expect_err "--all"
    dbc remove "$database.c" 'n=1'
    expect_out "removed 1"
    dbc remove "$database.c" 'n=1'
    expect_status 1
    expect_out "removed 0"
}

AggregateRunsStagesInTheirOrder() {
    fill 6
    dbc aggregate "$database.c" '[{"$match": {"n": {"$gte": 2}}}, {"$group": {"_id": "$even", "sum": {"$sum": "$n"}}}, {"$sort": {"_id": 1}}]'
    expect_status 0
    expect_out $'{ "_id" : 0, "sum" : 6 }\n{ "_id" : 1, "sum" : 8 }'
}

ADuplicateKeyIsRefusedByTheServer() {
    dbc insert "$database.c" '{"_id": 1}'
    dbc insert "$database.c" '{"_id": 1}'
    expect_status 4
    expect_err "E11000"
}

ImportTakesLinesOrAnArray() {
    printf '{"n": 1}\n\n{"n": 2, "text": "a } \\" {"}\n' >"$folder/lines"
    dbc import "$database.c" -f "$folder/lines"
    expect_status 0
    expect_err "imported 2"
    printf '[ {"n": 3},\n {"n": 4} ]' >"$folder/array"
    dbc import "$database.c" -f "$folder/array"
    expect_err "imported 2"
    dbc count "$database.c"
    expect_out 4
}

ImportSaysWhereTheInputIsNotJson() {
    printf '{"n": 1}\n{"n": }\n' >"$folder/bad"
    dbc import "$database.c" -f "$folder/bad"
    expect_status 2
    expect_err "line"
    printf '{"n": 1' >"$folder/cut"
    dbc import "$database.c" -f "$folder/cut"
    expect_status 2
    expect_err "ends inside a document"
    dbc import "$database.c" -f "$folder/missing"
    expect_status 2
}

ImportCountsOrRefusesWhatTheModelCannotHold() {
    printf '{"_id": 1, "x": null}\n{"_id": 2, "x": {"$numberDecimal": "1.5"}}\n{"_id": 3, "x": 1}\n' >"$folder/lossy"
    dbc import "$database.c" -f "$folder/lossy" --losses refuse
    expect_status 4
    expect_err "document 1, x: null is dropped"
    dbc count "$database.c"
    expect_out 0
    printf '{"_id": 1, "x": null}\n{"_id": 3, "x": 1}\n' >"$folder/lossy"
    dbc import "$database.c" -f "$folder/lossy"
    expect_status 0
    expect_err "1  null is dropped"
    expect_err "in 1 documents"
}

ImportGoesOnWhereItWasInterrupted() {
    local number
    for ((number = 0; number < 50; ++number)); do printf '{"n": %d}\n' "$number"; done >"$folder/lines"
    # The first run ends in the middle, at a line that is not JSON.
    { head -30 "$folder/lines" && echo '}'; } >"$folder/broken"
    dbc import "$database.c" -f "$folder/broken" --batch 7 --resume "$folder/state"
    expect_status 2
    dbc count "$database.c"
    expect_out 28
    # Its last batch was stored, but not yet noted: it is met again and passed over.
    sed -i 's/ 28$/ 21/' "$folder/state"
    dbc import "$database.c" -f "$folder/lines" --batch 7 --resume "$folder/state"
    expect_status 0
    dbc find "$database.c" --sort '{"n": 1}' --fields '{"_id": 0}'
    expect_out "$(for ((number = 0; number < 50; ++number)); do printf '{ "n" : %d }\n' "$number"; done)"
    [[ ! -e $folder/state ]] || fail "the state stays behind"
}

ExportAndImportAreARoundTrip() {
    dbc insert "$database.c" '{"_id": 1, "i": 5, "l": {"$numberLong": "5"}, "d": 0.5, "t": {"$date": "2020-01-01T00:00:00Z"}}' \
        '{"_id": {"$oid": "507f1f77bcf86cd799439011"}, "b": {"$binary": {"base64": "AQI=", "subType": "00"}}, "r": {"$regex": "^a", "$options": "i"}}'
    dbc --dialect canonical export "$database.c" -f "$folder/first"
    expect_status 0
    expect_err "exported 2"
    dbc import "$database.d" -f "$folder/first"
    expect_status 0
    dbc --dialect canonical export "$database.d" -f "$folder/second"
    cmp "$folder/first" "$folder/second" || fail "the two exports differ"
}

CheckNamesWhatTheModelCannotHold() {
    dbc insert "$database.c" '{"_id": 1, "x": null}' '{"_id": 2, "x": 1}'
    dbc check "$database.c"
    expect_status 4
    expect_out $'1  null is dropped\nin 1 documents'
    dbc check "$database.c" '_id=2'
    expect_status 0
    expect_out "1 documents come back as they are"
}

SchemaPrintsPathsTypesCountsAndRanges() {
    dbc insert "$database.c" '{"_id": 1, "n": 5, "t": "abc", "l": [1, 2]}' '{"_id": 2, "n": -5, "g": {"x": true}}'
    dbc schema "$database.c"
    expect_status 0
    expect_out "_id   int32              2  1 .. 2
g     object             1  
g.x   bool               1  
l     array              1  2 .. 2
l.[]  int32              2  1 .. 2
n     int32              2  -5 .. 5
t     string             1  3 .. 3
2 documents"
}

FilesAreStoredListedFetchedAndRemoved() {
    head -c 300000 /dev/urandom >"$folder/data"
    dbc files put "$database" "$folder/data" --name photo
    expect_status 0
    dbc files put "$database" - --name words <<<"from standard input"
    dbc files ls "$database"
    expect_out $'photo\nwords'
    dbc files get "$database" photo "$folder/back"
    cmp "$folder/data" "$folder/back" || fail "the file came back changed"
    dbc files get "$database" words -
    expect_out "from standard input"
    dbc files rm "$database" PHOTO
    expect_out "removed 1"
    dbc files rm "$database" photo
    expect_status 1
    dbc files get "$database" photo "$folder/none"
    expect_status 1
    [[ ! -e $folder/none && ! -e $folder/none.part ]] || fail "a fetch that failed left a file"
    dbc files rm "$database" words
    dbc files ls "$database"
    expect_status 1
}

UsersAreCreatedChangedAndRemovedWithoutAPasswordOnTheCommandLine() {
    export DBC_URI=$DATABASE_CLIENT_TEST_AUTH_URI
    local name="u$RANDOM$$" place=${DATABASE_CLIENT_TEST_AUTH_URI#*@}
    echo "s3cret/@:" >"$folder/password"
    dbc users add "$database" "$name" --new-password-file "$folder/password"
    expect_status 0
    DBC_URI="mongodb://${place%%/*}/?authSource=$database" dbc --user "$name" --password-file "$folder/password" doctor
    expect_status 0
    DBC_NEW_PASSWORD=other dbc users passwd "$database" "$name"
    expect_status 0
    DBC_URI="mongodb://${place%%/*}/?authSource=$database" dbc --user "$name" --password-file "$folder/password" doctor
    expect_status 3
    [[ $out != *s3cret* && $err != *s3cret* ]] || fail "the password is shown"
    dbc users rm "$database" "$name"
    expect_status 0
    dbc users rm "$database" "$name"
    expect_status 1
}

DoctorWalksFromTheStringToTheServer() {
    dbc doctor
    expect_status 0
    [[ $out == "ok    string: "*"ok    address: "*"ok    port: "*"ok    login: "*"ok    version: "* ]] || fail "$out"
    dbc --uri 'mongodb://127.0.0.1:1/?serverSelectionTimeoutMS=100' doctor
    expect_status 3
    [[ $out == *"fail  port: 127.0.0.1:1 refuses; check that the server runs"* ]] || fail "$out"
    dbc --uri 'mongodb://no-such-host.invalid/' doctor
    expect_status 3
    [[ $out == *"fail  address: no-such-host.invalid: "* ]] || fail "$out"
    dbc --uri 'mongodb://u:p%@h/' doctor
    expect_status 3
    [[ $out == "fail  string: "* ]] || fail "$out"
}

AServerThatCannotBeReachedEndsWithStatusThree() {
    dbc --uri 'mongodb://127.0.0.1:1/?serverSelectionTimeoutMS=100' find a.b
    expect_status 3
    dbc --uri 'nonsense' find a.b
    expect_status 3
    DBC_URI='' dbc find a.b
    expect_status 2
    expect_err "no server named"
}

APasswordOfTheCommandLineIsHiddenInTheListOfProcesses() {
    mkfifo "$folder/never"
    exec 8<>"$folder/never" # held open: the program waits for input that never comes
    "$program" --uri 'mongodb://someone:s3cret@127.0.0.1:1/' import a.b <"$folder/never" 2>/dev/null &
    local pid=$!
    # The program hides it before it reads; it is then asleep in the read.
    until [[ $(tr '\0' ' ' <"/proc/$pid/cmdline") != *s3cret* ]]; do kill -0 "$pid"; done
    [[ $(tr '\0' ' ' <"/proc/$pid/cmdline") == *"someone:******@127.0.0.1"* ]] || fail "$(tr '\0' ' ' <"/proc/$pid/cmdline")"
    kill "$pid"
    wait "$pid" || true
}

InterruptEndsAnImportCleanly() {
    mkfifo "$folder/input"
    "$program" import "$database.c" --batch 1 --resume "$folder/state" <"$folder/input" 2>"$folder/err" &
    local pid=$!
    exec 9>"$folder/input"
    printf '{"n": 1}\n' >&9
    until [[ -s $folder/state ]]; do kill -0 "$pid"; done
    kill -INT "$pid"
    trap '' PIPE # the program may be gone before it is told more
    printf '{"n": 2}\n' >&9 || true
    exec 9>&-
    status=0
    wait "$pid" || status=$?
    [[ $status == 130 ]] || fail "status $status"
    grep -q interrupted "$folder/err" || fail "nothing was said"
    dbc count "$database.c" 'n=1'
    expect_out 1
}

HelpAndVersionEndWithStatusZero() {
    dbc --help
    expect_status 0
    dbc find --help
    expect_status 0
    dbc --version
    expect_status 0
    [[ $out =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$out"
    dbc
    expect_status 2
    dbc no-such-command
    expect_status 2
}

"$behaviour"
