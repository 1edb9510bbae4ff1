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
    # One that a failed check left behind would hold the output, and whoever reads that, for ever.
    kill $(jobs -p) 2>/dev/null || true
    "$program" drop --database --yes "$database" >/dev/null 2>&1 || true
    rm -rf "$folder"
}
trap cleanup EXIT

fail() {
    printf 'FAILED: %s\n' "$*" >&2
    exit 1
}

# dbc ARGUMENT... ; its output is in $out, its messages in $err, its status in $status.
dbc() {
    status=0
    "$program" "$@" >"$folder/out" 2>"$folder/err" || status=$?
    out=$(cat "$folder/out")
    err=$(cat "$folder/err")
}

expect_status() { [[ $status == "$1" ]] || fail "status $status instead of $1; output: $out; messages: $err"; }
expect_out() { [[ $out == "$1" ]] || fail "printed: $out; expected: $1"; }
expect_no_messages() { [[ -z $err ]] || fail "messages: $err"; }
expect_err() { [[ $err == *"$1"* ]] || fail "messages: $err; expected in them: $1"; }

fill() { # documents with n from 0 to $1 - 1
    local number
    for ((number = 0; number < $1; ++number)); do printf '{"n": %d, "even": %s}\n' "$number" "$((number % 2))"; done |
        "$program" -q import "$database.c" 2>/dev/null
}

FindPrintsDocumentsAsTheyAreStored() {
    dbc insert "$database.c" '{"_id": 1, "z": null, "a": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], "d": {"$date": "2020-01-01T00:00:00Z"}}'
    expect_status 0
    dbc find "$database.c"
    expect_status 0
    expect_no_messages # of the driver either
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

WordsTakeRegularExpressionsWithFlags() {
    dbc insert "$database.c" '{"name": "Canada"}' '{"name": "canal"}' '{"name": "Peru"}' '{"name": "/usr/lib"}'
    dbc count "$database.c" 'name~/^can/i'
    expect_out 2
    dbc count "$database.c" 'name~/^can/'
    expect_out 1
    dbc count "$database.c" 'name~\/usr/lib'
    expect_out 1
    dbc count "$database.c" 'name~/usr/lib'
    expect_status 2
    expect_err '"b" is no flag of a regular expression'
    expect_err 'name~\/usr/lib'
}

WordsTakeTimes() {
    dbc insert "$database.c" '{"_id": 1, "when": {"$date": "2023-06-01T10:30:00Z"}}' '{"_id": 2, "when": {"$date": "2022-06-01T00:00:00Z"}}' \
        '{"_id": 3, "when": "2023-06-01"}'
    local word
    for word in 'when>2023-01-01' 'when=2023-06-01T10:30Z' 'when=2023-06-01 12:30:00.000+02:00' 'when>=2023-06-01T10:29:59.999'; do
        dbc find "$database.c" "$word" --fields '{"_id": 1}'
        expect_out '{ "_id" : 1 }'
    done
    dbc find "$database.c" 'when<2023-01-01' --fields '{"_id": 1}'
    expect_out '{ "_id" : 2 }'
    dbc find "$database.c" 'when="2023-06-01"' --fields '{"_id": 1}'
    expect_out '{ "_id" : 3 }'
    dbc find "$database.c" 'when>2023-02-29'
    expect_status 2
    expect_err 'there is no time 2023-02-29; the string is written when="2023-02-29"'
}

FindSortsByWordsOrJson() {
    dbc insert "$database.c" '{"_id": 1, "n": 1, "m": 2}' '{"_id": 2, "n": 2, "m": 1}' '{"_id": 3, "n": 2, "m": 0}'
    dbc find "$database.c" --sort -n,m --fields '{"_id": 1}'
    expect_out $'{ "_id" : 3 }\n{ "_id" : 2 }\n{ "_id" : 1 }'
    dbc find "$database.c" --sort '{"n": -1, "m": -1}' --fields '{"_id": 1}'
    expect_out $'{ "_id" : 2 }\n{ "_id" : 3 }\n{ "_id" : 1 }'
    dbc find "$database.c" --sort 'n,'
    expect_status 2
    expect_err "a field is missing"
}

FindOfNothingEndsWithStatusOne() {
    dbc find "$database.c" 'n=1'
    expect_status 1
    expect_out ""
}

AQueryThatIsNotJsonIsAUsageError() {
    dbc find "$database.c" '{"n": }'
    expect_status 2
    expect_err 'the query is not JSON: line 1, column 7: a value is expected, not "}"'
    dbc find "$database.c" $'{"a": "é",\n "b": 1,}'
    expect_err 'line 2, column 8: no comma may stand before "}"'
    dbc find "$database.c" "{'a': 1}"
    expect_err "line 1, column 2: a key in double quotes is expected, not \"'\""
    dbc find "$database.c" '{"a": {"$oid": "x"}}'
    expect_err 'line 1, column '
    dbc find "$database.c" 'a={"b"'
    expect_err 'the value of a is not JSON: line 1, column 5: ":" is expected after the key, not the end'
    dbc find "$database.c" 'nonsense'
    expect_status 2
    expect_err "not a condition: nonsense"
}

CountWithoutAQueryCountsAllDocuments() {
    fill 7
    dbc count "$database.c"
    expect_status 0
    expect_out 7
    dbc count "$database.d"
    expect_status 1
    expect_out 0
}

DistinctPrintsTheValuesOfAField() {
    dbc insert "$database.c" '{"n": 1, "t": ["a", "b"]}' '{"n": 2, "t": ["b"]}' '{"n": 1, "t": ["c"]}'
    dbc distinct "$database.c" n
    expect_status 0
    expect_out $'1\n2'
    dbc distinct "$database.c" t 'n=1'
    expect_out $'"a"\n"b"\n"c"'
    dbc distinct "$database.c" none
    expect_status 1
    expect_out ""
}

# The address of the test server with a database in it.
uri_with_database() {
    local place=${DBC_URI%%\?*} options=""
    [[ $DBC_URI != *\?* ]] || options=?${DBC_URI#*\?}
    [[ $place =~ ^([^/]*//[^/]*) ]]
    printf '%s' "${BASH_REMATCH[1]}/$1$options"
}

TheDatabaseOfTheConnectionStringIsTheDefault() {
    local uri
    uri=$(uri_with_database "$database")
    export DBC_URI=$uri
    dbc insert c '{"_id": 1}'
    expect_status 0
    dbc find c
    expect_out '{ "_id" : 1 }'
    dbc find "$database.c"
    expect_out '{ "_id" : 1 }'
    dbc count "other_$database.c"
    expect_status 1
    dbc files ls
    expect_status 1
    expect_no_messages
}

WithoutAConnectionStringTheServerIsTheLocalOne() {
    DBC_URI='' dbc doctor
    [[ $out == *$'\nok    address: 127.0.0.1 is known\n'*" port: 127.0.0.1:27017 "* ]] || fail "$out"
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
    expect_out "matched 1, changed 1"
    dbc count "$database.c" 'state=x'
    expect_out 1
    dbc update "$database.c" 'even=0' -d '{"state": "y"}' --multi
    expect_out "matched 2, changed 2"
    dbc count "$database.c" 'state=y'
    expect_out 2
    dbc update "$database.c" 'n=100' -d '{"state": "z"}'
    expect_status 1
    expect_out "matched 0, changed 0"
    dbc update "$database.c" 'n=100' -d '{"state": "z"}' --upsert
    expect_out "inserted 1"
    dbc count "$database.c" 'n=100' 'state=z'
    expect_out 1
    dbc update "$database.c" 'n=100' -d '{"state": ""}' -o unset
    dbc count "$database.c" 'state=z'
    expect_out 0
}

AWordThatIsNoChoiceIsAnsweredWithTheChoices() {
    dbc update "$database.c" 'n=1' -d '{}' -o bogus
    expect_status 2
    expect_err "bogus not in {addToSet,pop,pull,pullAll,push,rename,replace,set,unset}"
}

UpdateCountsWhatItMatchedAndWhatItChanged() {
    fill 4
    dbc update "$database.c" 'n=0' -d '{"state": "x"}'
    expect_out "matched 1, changed 1"
    dbc update "$database.c" 'even=0' -d '{"state": "x"}' --multi
    expect_status 0
    expect_out "matched 2, changed 1"
    dbc update "$database.c" 'n=0' -d '{"state": "x"}'
    expect_status 0
    expect_out "matched 1, changed 0"
}

UpdateTakesOperatorsNullAndLongArrays() {
    dbc insert "$database.c" '{"_id": 1, "n": 5, "old": true}'
    dbc update "$database.c" '_id=1' -d '{"$inc": {"n": 2}, "$unset": {"old": ""}}'
    expect_status 0
    expect_out "matched 1, changed 1"
    dbc find "$database.c"
    expect_out '{ "_id" : 1, "n" : 7 }'
    dbc update "$database.c" '_id=1' -d '{"n": null, "a": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]}'
    expect_out "matched 1, changed 1"
    dbc find "$database.c"
    expect_out '{ "_id" : 1, "n" : null, "a" : [ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 ] }'
    dbc update "$database.c" '_id=1' -d '5'
    expect_status 2
    expect_err "the update is not a JSON document"
}

UpdateReplacesOrTakesTheOperatorsOfTheDocument() {
    dbc insert "$database.c" '{"_id": 1, "n": 5, "old": true}'
    dbc update "$database.c" '_id=1' -d '{"$inc": {"n": 2}, "$unset": {"old": ""}}' -o replace
    expect_out "matched 1, changed 1"
    dbc find "$database.c"
    expect_out '{ "_id" : 1, "n" : 7 }'
    dbc update "$database.c" '_id=1' -d '{"new": null}' -o replace
    expect_out "matched 1, changed 1"
    dbc find "$database.c"
    expect_out '{ "_id" : 1, "new" : null }'
    dbc update "$database.c" '_id=1' -d '{"new": 2}' -o replace --multi
    expect_status 2
    expect_err "a replacement is for one document"
    dbc find "$database.c"
    expect_out '{ "_id" : 1, "new" : null }'
}

UpdateAndRemoveSendDocumentsAsTheyAreWritten() {
    dbc insert "$database.c" '{"_id": 1, "n": null}' '{"_id": 2, "n": 0}'
    dbc update "$database.c" '{"n": null}' -d '{"a": [null, 1]}' --multi
    expect_out "matched 1, changed 1"
    dbc find "$database.c" '_id=1'
    expect_out '{ "_id" : 1, "n" : null, "a" : [ null, 1 ] }'
    dbc remove "$database.c" '{"n": null}'
    expect_out "removed 1"
    dbc count "$database.c"
    expect_out 1
}

RemoveWantsAQueryOrAll() {
    fill 3
    dbc remove "$database.c"
    expect_status 2
    expect_err "--all"
    dbc remove "$database.c" '{}'
    expect_status 2
    expect_err "--all"
    dbc remove "$database.c" 'n=1'
    expect_out "removed 1"
    dbc remove "$database.c" 'n=1'
    expect_status 1
    expect_out "removed 0"
    dbc remove "$database.c" --all
    expect_out "removed 2"
}

AWriteThatIsNotAcknowledgedIsNeitherDoneNorSkipped() {
    local uri=$DBC_URI # with or without options of its own
    [[ $uri == *\?* ]] && uri+='&w=0' || uri+='?w=0'
    printf '{"n": 1}\n{"n": 2}\n{"n": 3}\n' >"$folder/lines"
    dbc --uri "$uri" import "$database.c" -f "$folder/lines" --batch 2
    expect_status 0
    [[ $err == "sent 3, not acknowledged" ]] || fail "messages: $err"
    dbc --uri "$uri" insert "$database.c" '{"n": 4}'
    expect_status 0
    expect_out ""
    expect_err "sent 1, not acknowledged"
    dbc --uri "$uri" update "$database.c" 'n=4' -d '{"n": 5}'
    expect_status 0
    expect_out "sent, not acknowledged"
    dbc --uri "$uri" remove "$database.c" 'n=5'
    expect_status 0
    expect_out "sent, not acknowledged"
}

AggregateRunsStagesInTheirOrder() {
    fill 6
    dbc aggregate "$database.c" '[{"$match": {"n": {"$gte": 2}}}, {"$group": {"_id": "$even", "sum": {"$sum": "$n"}}}, {"$sort": {"_id": 1}}]'
    expect_status 0
    expect_out $'{ "_id" : 0, "sum" : 6 }\n{ "_id" : 1, "sum" : 8 }'
}

APipelineThatIsNoListIsAUsageError() {
    dbc aggregate "$database.c" '{"$match": {}}'
    expect_status 2
    expect_err "not a list of stages"
}

InsertPrintsTheIdsOfTheDocuments() {
    dbc insert "$database.c" '{"_id": 1}' '{"_id": {"$oid": "507f1f77bcf86cd799439011"}}' '{"_id": {"a": "b"}}'
    expect_status 0
    expect_out $'1\n507f1f77bcf86cd799439011\n{ "a" : "b" }'
    [[ $err == "inserted 3" ]] || fail "messages: $err"
    dbc insert "$database.c" '{"n": 1}'
    dbc count "$database.c" "_id=$out" 'n=1'
    expect_out 1
    dbc --quiet insert "$database.c" '{"n": 2}'
    expect_out ""
    expect_no_messages
}

InsertReadsStandardInputWithoutADocument() {
    printf '{"_id": 1}\n{"_id": 2}\n' >"$folder/lines"
    dbc insert "$database.c" <"$folder/lines"
    expect_status 0
    expect_out $'1\n2'
    printf '[{"_id": 3},\n {"_id": 4}]' >"$folder/array"
    dbc insert "$database.c" <"$folder/array"
    expect_out $'3\n4'
    printf '{"_id": 5}\n{"_id": 1}\n{"_id": 6}\n' >"$folder/lines"
    dbc insert "$database.c" <"$folder/lines"
    expect_status 4
    expect_out 5 # what was stored before the error
    printf '{"_id": 7}\n{"_id": \n' >"$folder/lines"
    dbc insert "$database.c" <"$folder/lines"
    expect_status 2
    dbc count "$database.c"
    expect_out 5
}

ADuplicateKeyIsRefusedByTheServer() {
    dbc insert "$database.c" '{"_id": 1}'
    dbc insert "$database.c" '{"_id": 1}'
    expect_status 4
    expect_err "(code: 11000)" # the text differs from server to server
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
    expect_err 'bad: line 2, column 7: a value is expected, not "}"; stopped at line 2, 1 documents in; go on with --resume 1'
    printf '{"n": [1, {"m": 2]}\n{"n": 3}\n' >"$folder/bad"
    dbc import "$database.c" -f "$folder/bad"
    expect_err 'bad: line 1, column 18: "," or "}" is expected, not "]"; stopped at line 1, 0 documents in'
    printf '[{"n": 1}; {"n": 2}]' >"$folder/bad"
    dbc import "$database.c" -f "$folder/bad"
    expect_err 'bad: line 1, column 10: a document begins with "{", not with ";"'
    printf '{"n": 1' >"$folder/cut"
    dbc import "$database.c" -f "$folder/cut"
    expect_status 2
    expect_err "the document that begins at line 1, column 1 does not end"
    printf '[{"n": 1},' >"$folder/cut"
    dbc import "$database.c" -f "$folder/cut"
    expect_status 2
    expect_err "ends inside an array"
    dbc import "$database.c" -f "$folder/missing"
    expect_status 2
}

ImportTakesAnEmptyInputAndRefusesTextThatIsNotUtf8() {
    dbc import "$database.c" -f /dev/null
    expect_status 0
    expect_err "imported 0"
    printf '{"t": "\xc3\xa9 \xe2\x82\xac"}\n{"t": "\xff"}\n' >"$folder/lines"
    dbc import "$database.c" -f "$folder/lines" --batch 1
    expect_status 2
    dbc find "$database.c" --fields '{"_id": 0}'
    expect_out '{ "t" : "é €" }'
}

ImportSkipsDuplicateKeys() {
    printf '{"_id": 1}\n{"_id": 2}\n' >"$folder/lines"
    dbc insert "$database.c" '{"_id": 1}'
    dbc import "$database.c" -f "$folder/lines"
    expect_status 4
    dbc import "$database.c" -f "$folder/lines" --skip-duplicates
    expect_status 0
    expect_err "imported 1"
    expect_err "skipped 1 with a duplicate key"
}

DocumentsUpToTheServersLimitAreMovedAndLargerOnesRefused() {
    text() { head -c "$1" /dev/zero | tr '\0' x; }
    { for key in 1 2 3; do printf '{"_id": %d, "t": "%s"}\n' "$key" "$(text 12000000)"; done; } >"$folder/large"
    dbc --dialect relaxed import "$database.c" -f "$folder/large"
    expect_status 0
    dbc --dialect relaxed export "$database.c" -f "$folder/back"
    expect_status 0
    cmp <(tr -d ' ' <"$folder/large") <(tr -d ' ' <"$folder/back") || fail "the documents came back changed"
    printf '{"t": "%s"}' "$(text 17000000)" >"$folder/large"
    dbc import "$database.c" -f "$folder/large"
    expect_status 4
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

ImportGoesOnWithTheNumberThatItSays() {
    local number
    for ((number = 0; number < 20; ++number)); do printf '{"n": %d}\n' "$number"; done >"$folder/lines"
    { head -15 "$folder/lines" && echo '}' && tail -4 "$folder/lines"; } >"$folder/broken"
    dbc import "$database.c" -f "$folder/broken" --batch 7
    expect_status 2
    expect_err "stopped at line 16, 15 documents in; go on with --resume 15"
    dbc import "$database.c" -f "$folder/lines" --resume 15
    expect_status 0
    expect_err "imported 5"
    dbc find "$database.c" --sort n --fields '{"_id": 0}'
    expect_out "$(for ((number = 0; number < 20; ++number)); do printf '{ "n" : %d }\n' "$number"; done)"
    dbc import "$database.c" -f "$folder/lines" --resume 21
    expect_status 2
    expect_err "the input has fewer documents"
    dbc import "$database.c" -f "$folder/lines" --resume 5:x
    expect_status 2
    expect_err "--resume is not what an import says"
}

ImportSaysWhichDocumentTheServerRefused() {
    printf '{"_id": 1}\n\n{"_id": 2}\n{"_id": 9}\n{"_id": 3}\n' >"$folder/lines"
    dbc insert "$database.c" '{"_id": 9}'
    dbc import "$database.c" -f "$folder/lines"
    expect_status 4
    expect_err "(code: 11000); stopped at line 4, 2 documents in; go on with --resume 2"
    dbc import "$database.c" -f "$folder/lines" --resume 3
    expect_status 0
    dbc count "$database.c"
    expect_out 4
}

ImportGoesOnWhereItsStateFileSays() {
    local number
    for ((number = 0; number < 50; ++number)); do printf '{"n": %d}\n' "$number"; done >"$folder/lines"
    # The first run ends in the middle, at a line that is not JSON.
    { head -28 "$folder/lines" && echo '}'; } >"$folder/broken"
    dbc import "$database.c" -f "$folder/broken" --batch 7 --state "$folder/state"
    expect_status 2
    expect_err "28 documents in; go on with the same command"
    # As after kill -9: the last batch was stored, but not yet noted. It is met again and passed over.
    local run
    run=$(dbc find "$database.c" --limit 1 --fields '{"_id": 1}' && grep -o '[0-9a-f]\{24\}' <<<"$out")
    echo "21:$run" >"$folder/state"
    dbc import "$database.c" -f "$folder/lines" --batch 7 --state "$folder/state"
    expect_status 0
    expect_err "skipped 7 with a duplicate key"
    dbc find "$database.c" --sort '{"n": 1}' --fields '{"_id": 0}'
    expect_out "$(for ((number = 0; number < 50; ++number)); do printf '{ "n" : %d }\n' "$number"; done)"
    [[ ! -e $folder/state ]] || fail "the state stays behind"
}

ImportReplacesOrInsertsByTheValuesOfFields() {
    dbc insert "$database.c" '{"_id": 1, "sku": "a", "shop": {"city": "x"}, "old": true}' '{"_id": 2, "sku": "a", "shop": {"city": "y"}}'
    printf '{"sku": "a", "shop": {"city": "x"}, "n": 1}\n{"sku": "b", "shop": {"city": "x"}, "n": 2}\n' >"$folder/lines"
    dbc import "$database.c" -f "$folder/lines" --upsert sku,shop.city
    expect_status 0
    expect_err "replaced 1, inserted 1"
    dbc find "$database.c" --sort n,_id --fields '{"sku": 1, "n": 1, "old": 1}'
    [[ $out == '{ "_id" : 2, "sku" : "a" }'$'\n''{ "_id" : 1, "sku" : "a", "n" : 1 }'$'\n''{ "_id" : { "$oid" : '*'"sku" : "b", "n" : 2 }' ]] ||
        fail "$out"
    dbc import "$database.c" -f "$folder/lines" --upsert sku,shop.city
    expect_err "replaced 2, inserted 0"
    printf '{"sku": "a", "shop": {"city": "x"}}\n{"sku": "b"}\n' >"$folder/lines"
    dbc import "$database.c" -f "$folder/lines" --upsert sku,shop.city
    expect_status 2
    expect_err "line 2: the document has no field shop.city; stopped at line 2, 1 documents in; go on with --resume 1"
    dbc import "$database.c" -f "$folder/lines" --upsert sku --skip-duplicates
    expect_status 2
}

CsvAndTsvAreARoundTripWithTypes() {
    dbc insert "$database.c" \
        '{"_id": 1, "t": "plain", "i": 5, "l": {"$numberLong": "5"}, "d": 2.0, "b": true, "w": {"$date": "2020-02-29T12:30:00.250Z"}}' \
        '{"_id": 2, "t": "", "i": -2147483648, "l": {"$numberLong": "-9223372036854775808"}, "d": 1e300, "b": false, "w": {"$date": {"$numberLong": "-1"}}}' \
        '{"_id": 3, "t": "a \"quote\", a comma,\ttab\r\nand lines \u00e9", "d": -0.1, "o": {"x": {"y": 1}, "z": "005"}, "a": [1, "2", {"k": {"$numberLong": "3"}}]}' \
        '{"_id": 4, "o": {"z": "null", "x": {"y": 2}}, "m": 1, "oid": {"$oid": "507f1f77bcf86cd799439011"}}' \
        '{"_id": 5, "m": "1", "e": {}, "n": null, "bin": {"$binary": {"base64": "AAE=", "subType": "00"}}, "r": {"$regularExpression": {"pattern": "^a,", "options": "i"}}}' \
        '{"_id": 6, "far": {"$date": {"$numberLong": "253402300800000"}}}'
    expect_status 0
    dbc export "$database.c" '{"_id": {"$ne": 4}}'
    cp "$folder/out" "$folder/first"
    local format
    for format in csv tsv; do
        dbc export "$database.c" -f "$folder/table.$format" '{"_id": {"$ne": 4}}'
        expect_status 0
        dbc -q remove "$database.d" --all
        dbc import "$database.d" -f "$folder/table.$format"
        expect_status 0
        dbc export "$database.d"
        cmp "$folder/first" "$folder/out" || fail "$format came back changed: $(<"$folder/table.$format") $out"
    done
    # Document 4 has the fields of its object in another order: columns have one.
    dbc export "$database.c" _id=4 --format csv
    expect_out "_id:int,o.z:string,o.x.y:int,m:int,oid:objectId
4,null,2,1,507f1f77bcf86cd799439011"
    dbc export "$database.c" --format csv
    [[ ${out%%$'\n'*} == *,m:json,* ]] || fail "a column of two types is not JSON: $out"
}

CsvWithoutTypesIsReadByTheLookOfItsValues() {
    printf '\xef\xbb\xbfname,n,big,d,b,w,x,user_id,nothing,a.b\r\nAda,5,5000000000,2.5,true,2023-01-31,007,507f1f77bcf86cd799439011,null,1\r\n"5",,,1e3,,2023-02-30,"2023-01-31",,,\r\n' >"$folder/t.csv"
    dbc import "$database.c" -f "$folder/t.csv"
    expect_status 0
    dbc --dialect canonical find "$database.c" --fields '{"_id": 0}'
    expect_out '{ "name" : "Ada", "n" : { "$numberInt" : "5" }, "big" : { "$numberLong" : "5000000000" }, "d" : { "$numberDouble" : "2.5" }, "b" : true, "w" : { "$date" : { "$numberLong" : "1675123200000" } }, "x" : "007", "user_id" : { "$oid" : "507f1f77bcf86cd799439011" }, "nothing" : null, "a" : { "b" : { "$numberInt" : "1" } } }
{ "name" : "5", "d" : { "$numberDouble" : "1000.0" }, "w" : "2023-02-30", "x" : "2023-01-31" }'
    dbc export "$database.c" --format csv --plain-header --columns name,n,d,w,x
    expect_out 'name,n,d,w,x
Ada,5,2.5,2023-01-31T00:00:00.000Z,007
"5",,1000.0,2023-02-30,"2023-01-31"'
}

CsvTakesColumnsOfTheCommandLine() {
    printf 'Ada\t1\t2020-01-01\nBob\t2\t\n' >"$folder/t"
    dbc import "$database.c" -f "$folder/t" --format tsv --header name:string,total:double,when:date
    expect_status 0
    dbc export "$database.c" --format csv --columns name,total:double,missing
    expect_out $'name,total:double,missing\nAda,1.0,\nBob,2.0,'
    dbc export "$database.c" --format csv --columns name:int
    expect_status 4
    expect_err 'document 1: name is no int but a string; a column name:json takes every type'
    dbc export "$database.c" --columns name
    expect_status 2
    dbc insert "$database.d" '{"a.b": 1}'
    if [[ $status == 0 ]]; then
        dbc export "$database.d" --format csv
        expect_status 4
        expect_err 'the field "a.b" cannot be a column'
    fi
}

CsvSaysWhereARowIsWrong() {
    bad() { # TEXT MESSAGE
        printf "$1" >"$folder/bad.csv"
        dbc import "$database.c" -f "$folder/bad.csv"
        expect_status 2
        expect_err "$2"
    }
    bad 'a,b\n1,2\n\n"x\ny",4\n3\n' 'bad.csv: line 6: 1 values for 2 columns; stopped at line 6, 2 documents in; go on with --resume 2'
    bad 'a:int,b\n1,2\nx,3\n' 'bad.csv: line 3: a: "x" is no int; stopped at line 3, 1 documents in'
    bad 'a:json,b\n"{""x"": }",2\n' 'line 2: a is not JSON: line 1, column 7: a value is expected, not "}"'
    bad 'a,b\n"1,2\n3,4\n' 'line 2: the quote of a value in this record is not closed'
    bad 'a,b\n"1"2,3\n' 'line 2: "2" follows the quote that closes a value'
    bad 'a,b\n1,\xff\n' 'line 2: value 2 is not UTF-8'
    bad 'a,b,a\n1,2,3\n' 'two columns have the name a'
    bad 'a,,b\n1,2,3\n' 'column 2 has no name'
    bad 'a,a.b\n1,2\n' 'line 2: a.b lies inside a, which has a value of its own'
}

ExportAndImportAreARoundTripWithEveryType() {
    dbc insert "$database.c" '{"_id": 1, "i": 5, "l": {"$numberLong": "5"}, "d": 0.5, "w": 2.0, "t": {"$date": "2020-01-01T00:00:00Z"}}' \
        '{"_id": {"$oid": "507f1f77bcf86cd799439011"}, "b": {"$binary": {"base64": "AQI=", "subType": "00"}}, "r": {"$regex": "^a", "$options": "i"}}'
    dbc export "$database.c" -f "$folder/first"
    expect_status 0
    expect_err "exported 2"
    [[ $(<"$folder/first") == *'"l" : { "$numberLong" : "5" }, "d" : { "$numberDouble" : "0.5" }, "w" : { "$numberDouble" : "2.0" }'* ]] ||
        fail "types are lost: $(<"$folder/first")"
    dbc import "$database.d" -f "$folder/first"
    expect_status 0
    dbc export "$database.d" -f "$folder/second"
    cmp "$folder/first" "$folder/second" || fail "the two exports differ"
}

AnExportThatCannotBeCompletedLeavesTheOlderFile() {
    dbc insert "$database.c" '{"_id": 1}' '{"_id": 2, "x": null}'
    mkdir "$folder/target"
    echo older >"$folder/target/file"
    dbc export "$database.c" -f "$folder/target/file" --losses refuse
    expect_status 4
    (
        trap '' XFSZ # a file that grows too large is then an error, as a full disk is
        ulimit -f 0
        # The messages go to a pipe: a file could not grow either.
        { status=0 && "$program" export "$database.c" -f "$folder/target/file" 2>&1 || status=$?; [[ $status == 2 ]]; } | cat >/dev/null
    ) || fail "a file that cannot grow"
    [[ $(<"$folder/target/file") == older ]] || fail "the older file is gone"
    [[ $(ls "$folder/target") == file ]] || fail "left behind: $(ls "$folder/target")"
    dbc export "$database.c" -f "$folder/missing/file"
    expect_status 2
    expect_err "cannot write"
}

AnExportKeepsTheModeOfTheOlderFileAndFollowsLinks() {
    fill 1
    mkdir "$folder/target"
    echo older >"$folder/target/file"
    chmod 640 "$folder/target/file"
    ln -s target/file "$folder/link"
    dbc export "$database.c" -f "$folder/link"
    expect_status 0
    [[ -L $folder/link && $(<"$folder/target/file") == *'"n" :'* ]] || fail "the link was not followed"
    [[ $(stat -c %a "$folder/target/file") == 640 ]] || fail "mode $(stat -c %a "$folder/target/file")"
    dbc export "$database.c" -f /dev/stdout
    expect_status 0
    [[ $out == *'"n" :'* ]] || fail "not a file, not written: $out"
}

ThousandsOfDocumentsComeBackByteForByte() {
    awk 'BEGIN { for (n = 0; n < 5000; ++n)
        printf "{ \"_id\" : { \"$numberInt\" : \"%d\" }, \"name\" : \"number %d\", \"half\" : { \"$numberDouble\" : \"%d.5\" }, \"tags\" : [ \"a\", \"b\" ] }\n", n, n, n / 2 }' >"$folder/first"
    dbc import "$database.c" --losses refuse <"$folder/first"
    expect_status 0
    expect_err "imported 5000"
    dbc export "$database.c" >"$folder/none"
    cmp "$folder/first" "$folder/out" || fail "lines came back changed"
    dbc export "$database.c" --array -f "$folder/array"
    dbc import "$database.d" -f "$folder/array"
    dbc export "$database.d"
    cmp "$folder/first" "$folder/out" || fail "an array came back changed"
}

ProgressIsShownOnATerminalAlone() {
    fill 20
    dbc check "$database.c"
    expect_no_messages
    # The program's standard error is the terminal that script makes.
    script -qec "$program check $database.c" "$folder/terminal" >/dev/null </dev/null
    grep -q 'checking \[' "$folder/terminal" || fail "no bar: $(<"$folder/terminal")"
    script -qec "$program --quiet check $database.c" "$folder/terminal" >/dev/null </dev/null
    ! grep -q 'checking' "$folder/terminal" || fail "a bar: $(<"$folder/terminal")"
}

ProgressIsShownOfFilesFromAPipeAndOfAPipeByName() {
    head -c 300000 /dev/urandom >"$folder/data"
    script -qec "cat $folder/data | $program files put $database - --name piped" "$folder/terminal" >/dev/null </dev/null
    grep -q 'piped 0\.' "$folder/terminal" || fail "no count: $(<"$folder/terminal")"
    dbc files put "$database" <(cat "$folder/data") --name named
    expect_status 0
    expect_no_messages
    local name
    for name in piped named; do
        dbc files get "$database" "$name" "$folder/back"
        cmp "$folder/data" "$folder/back" || fail "$name came back changed"
        dbc files rm "$database" "$name"
    done
}

ImportShowsPerCentAndRateOfAFile() {
    awk 'BEGIN { for (n = 0; n < 3000; ++n) printf "{\"n\": %d, \"t\": \"%0100d\"}\n", n, n }' >"$folder/lines"
    script -qec "$program import $database.c -f $folder/lines --batch 500" "$folder/terminal" >/dev/null </dev/null
    grep -qE 'importing \[#+ *\] +[0-9]+%  [0-9]+/s' "$folder/terminal" || fail "no per cent: $(cat -v "$folder/terminal")"
    script -qec "cat $folder/lines | $program import $database.c" "$folder/terminal" >/dev/null </dev/null
    grep -qE 'importing [0-9]+  [0-9]+/s' "$folder/terminal" || fail "no count: $(cat -v "$folder/terminal")"
    dbc import "$database.c" -f "$folder/lines"
    [[ $err == "imported 3000" ]] || fail "$err"
    dbc import "$database.c" -f "$folder/lines" --progress
    [[ $err =~ ^importing\ \[#*\ *\]\ +[0-9]+%\ \ [0-9]+/s$'\n' ]] || fail "$err"
}

PrettyPutsEveryFieldOnALine() {
    dbc insert "$database.c" '{"_id": 1, "d": {"$date": "2020-01-01T00:00:00Z"}, "o": {"x": "a, {b}: \" c", "e": {}}, "a": [1, "b"], "l": []}'
    dbc find "$database.c" --pretty
    expect_out '{
  "_id": 1,
  "d": {"$date": "2020-01-01T00:00:00Z"},
  "o": {
    "x": "a, {b}: \" c",
    "e": {}
  },
  "a": [
    1,
    "b"
  ],
  "l": []
}'
    dbc export "$database.c" --pretty --array -f "$folder/pretty"
    dbc -q import "$database.d" -f "$folder/pretty"
    expect_status 0
    [[ $("$program" -q export "$database.c") == "$("$program" -q export "$database.d")" ]] || fail "$(<"$folder/pretty")"
}

ColoursAreForTerminalsUnlessAskedFor() {
    dbc insert "$database.c" '{"_id": 1, "t": "a", "b": true}'
    local escape=$'\x1b'
    local colored="{ ${escape}[34;1m\"_id\"${escape}[0m : ${escape}[33m1${escape}[0m, ${escape}[34;1m\"t\"${escape}[0m : ${escape}[32m\"a\"${escape}[0m, ${escape}[34;1m\"b\"${escape}[0m : ${escape}[35mtrue${escape}[0m }"
    dbc find "$database.c" --color always
    expect_out "$colored"
    dbc find "$database.c"
    [[ $out != *"$escape"* ]] || fail "colours in a file: $out"
    on_terminal() { # VARIABLES ARGUMENT...
        local variables=$1
        shift
        script -qec "env -u NO_COLOR TERM=xterm $variables $program find $database.c $*" "$folder/terminal" >/dev/null </dev/null
    }
    on_terminal ""
    grep -qF "$colored" "$folder/terminal" || fail "no colours on a terminal: $(<"$folder/terminal")"
    on_terminal NO_COLOR=1
    ! grep -q "${escape}\[" "$folder/terminal" || fail "colours against NO_COLOR: $(<"$folder/terminal")"
    on_terminal NO_COLOR=1 --color always
    grep -qF "$colored" "$folder/terminal" || fail "no colours though asked for: $(<"$folder/terminal")"
    on_terminal "" --color never
    ! grep -q "${escape}\[" "$folder/terminal" || fail "colours though refused: $(<"$folder/terminal")"
    dbc export "$database.c" -f "$folder/file" --color always
    ! grep -q "$escape" "$folder/file" || fail "colours in a file"
}

AnImportsSummaryBeginsALineOfItsOwn() {
    printf '{"n": 1}\n' >"$folder/lines"
    script -qec "$program import $database.c -f $folder/lines" "$folder/terminal" >/dev/null </dev/null
    grep -q $'importing .*\r\x1b\\[Kimported 1' "$folder/terminal" || fail "$(cat -v "$folder/terminal")"
}

APasswordIsAskedForOnce() {
    local place=${DATABASE_CLIENT_TEST_AUTH_URI#*@}
    local secret=${DATABASE_CLIENT_TEST_AUTH_URI#*root:} arguments
    "$program" --uri "$DATABASE_CLIENT_TEST_AUTH_URI" -q insert "$database.c" '{"n": 1}'
    for arguments in "update $database.c n=1 -d {\\\"n\\\":2}" "remove $database.c n=2"; do
        mkfifo "$folder/keys"
        script -qfec "$program --uri 'mongodb://$place' --user root $arguments" "$folder/terminal" <"$folder/keys" >/dev/null &
        local pid=$!
        exec 8>"$folder/keys"
        until grep -q 'Password of root' "$folder/terminal" 2>/dev/null; do kill -0 "$pid"; done
        printf '%s\n' "${secret%%@*}" >&8
        status=0
        wait "$pid" || status=$?
        exec 8>&-
        [[ $status == 0 && $(grep -o 'Password of root' "$folder/terminal" | wc -l) == 1 ]] ||
            fail "$arguments: status $status: $(<"$folder/terminal")"
        rm "$folder/keys" "$folder/terminal"
    done
}

APasswordIsAskedForWithoutBeingShown() {
    local place=${DATABASE_CLIENT_TEST_AUTH_URI#*@}
    local secret=${DATABASE_CLIENT_TEST_AUTH_URI#*root:}
    mkfifo "$folder/keys"
    script -qfec "$program --uri 'mongodb://$place' --user root count $database.c" "$folder/terminal" <"$folder/keys" >/dev/null &
    local pid=$!
    exec 8>"$folder/keys"
    until grep -q 'Password of root' "$folder/terminal" 2>/dev/null; do kill -0 "$pid"; done
    printf '%s\n' "${secret%%@*}" >&8
    status=0
    wait "$pid" || status=$?
    exec 8>&-
    [[ $status == 1 ]] || fail "status $status: $(<"$folder/terminal")"
    ! grep -qF "${secret%%@*}" "$folder/terminal" || fail "the password is shown"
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
    dbc insert "$database.c" '{"_id": 1, "n": 5, "t": "abc", "l": [1, 2], "w": {"$date": "2020-01-01T00:00:00Z"}}' '{"_id": 2, "n": -5, "g": {"x": true}}'
    dbc schema "$database.c"
    expect_status 0
    expect_out "_id   int32              2  1 .. 2
g     object             1
g.x   bool               1
l     array              1  length 2 .. 2
l.[]  int32              2  1 .. 2
n     int32              2  -5 .. 5
t     string             1  length 3 .. 3
w     time               1  2020-01-01T00:00:00Z .. 2020-01-01T00:00:00Z
2 documents"
}

SchemaSaysHowItsSampleWasChosen() {
    fill 5
    dbc schema "$database.c" --sample 2
    expect_status 0
    [[ $out == *$'\n2 documents' ]] || fail "$out"
    case $DATABASE_CLIENT_TEST_SERVER in
    ferretdb) expect_err 'sample: the first ones, since the server does not choose at random: Aggregation failed: ' ;;
    mongod) expect_err 'sample: chosen at random by the server' ;;
    *) expect_err 'sample: ' ;;
    esac
    dbc schema "$database.c" --sample 6
    expect_err 'sample: all that there are'
    dbc schema "$database.c" --sample 0
    expect_err 'sample: all that there are'
    [[ $out == *$'\n5 documents' ]] || fail "$out"
    dbc --quiet schema "$database.c" --sample 2
    expect_no_messages
}

DatabasesAndCollectionsAreListed() {
    fill 3
    dbc insert "$database.other" '{"_id": 1}'
    dbc ls
    expect_status 0
    [[ $'\n'$out =~ $'\n'"$database"\ +[0-9.]+\ [KM]?i?B ]] || fail "$out"
    dbc ls "$database"
    expect_status 0
    [[ $out =~ ^c\ +3\ +[0-9.]+\ [KM]?i?B$'\n'other\ +1\ +[0-9.]+\ [KM]?i?B$ ]] || fail "$out"
    dbc ls "none_$database"
    expect_status 1
    expect_out ""
}

IndexesAreCreatedListedAndDropped() {
    fill 3
    dbc index create "$database.c" n,-even
    expect_status 0
    expect_out n_1_even_-1
    dbc index create "$database.c" '{"n": 1}' --unique --name numbers
    expect_out numbers
    dbc insert "$database.c" '{"n": 1}'
    expect_status 4
    dbc indexes "$database.c"
    expect_status 0
    expect_out $'_id_  { "_id" : 1 }\nn_1_even_-1  { "n" : 1, "even" : -1 }\nnumbers  { "n" : 1 }  unique'
    dbc index drop "$database.c" numbers
    expect_status 0
    dbc index drop "$database.c" numbers
    expect_status 1
    dbc index create "$database.c" '{"n": 5}'
    expect_status 2
    dbc index create "$database.c" ,n
    expect_status 2
    dbc indexes "$database.none"
    expect_status 1
}

DropWantsTheNameTypedOrYes() {
    fill 2
    dbc drop "$database.c" </dev/null
    expect_status 2
    expect_err "--yes"
    ! script -qec "$program drop $database.c" "$folder/terminal" <<<"something else" >/dev/null || fail "dropped"
    dbc count "$database.c"
    expect_out 2
    script -qec "$program drop $database.c" "$folder/terminal" <<<"$database.c" >/dev/null || fail "$(<"$folder/terminal")"
    grep -q "Type its name: " "$folder/terminal" || fail "$(<"$folder/terminal")"
    dbc count "$database.c"
    expect_out 0
    dbc drop --yes "$database.c"
    expect_status 1
    expect_err "no collection is named $database.c"
}

DropRemovesADatabaseWithItsCollections() {
    fill 2
    dbc insert "$database.d" '{"n": 1}'
    dbc drop --database "$database" </dev/null
    expect_status 2
    dbc drop --database "$database" --yes
    expect_status 0
    dbc ls "$database"
    expect_status 1
    dbc drop --database "$database" --yes
    expect_status 1
    expect_err "no database is named $database"
}

FilesAreListedWithLengthTimeAndId() {
    printf 'hello' >"$folder/data"
    dbc files put "$database" "$folder/data" --name words
    dbc files ls "$database" -l
    expect_status 0
    [[ $out =~ ^\ +5\ \ [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z\ \ [0-9a-f]{24}\ \ words$ ]] || fail "$out"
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
    expect_err "no file is named photo"
    dbc files put "$database" "$folder/missing"
    expect_status 2
    expect_err "cannot read"
    dbc files put "$database" - </dev/null
    expect_status 2
    expect_err "--name"
    dbc files put "$database" - --name unreadable <"$folder"
    expect_status 2
    expect_err "standard input cannot be read"
    [[ -z $(compgen -G "$folder/none*") ]] || fail "a fetch that failed left a file"
    dbc files rm "$database"
    expect_status 2
    expect_err "--partial"
    dbc files rm "$database" words
    dbc files ls "$database"
    expect_status 1
    dbc files put "$database" "$folder"
    expect_status 2
    expect_err "cannot read"
    dbc files put "a.b" "$folder/data"
    expect_status 2
    expect_err "the name of a database"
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
    [[ $out == "ok    string: "*"ok    address: "*"ok    port: "*"ok    tls: not used"*"ok    login: "*"ok    version: "* ]] ||
        fail "$out"
    dbc --uri 'mongodb://127.0.0.1:1/?serverSelectionTimeoutMS=100' doctor
    expect_status 3
    [[ $out == *"fail  port: 127.0.0.1:1 refuses or does not answer; check that the server runs"* ]] || fail "$out"
    dbc --uri 'mongodb://no-such-host.invalid/' doctor
    expect_status 3
    [[ $out == *"fail  address: no-such-host.invalid: "* ]] || fail "$out"
    dbc --uri 'mongodb://u:p%@h/' doctor
    expect_status 3
    [[ $out == "fail  string: "* ]] || fail "$out"
    DBC_URI="mongodb://${DATABASE_CLIENT_TEST_AUTH_URI#*@}" dbc doctor
    expect_status 4
    [[ $out == *"fail  login: "*"the server wants a user: give --user" ]] || fail "$out"
}

DoctorLooksAtEveryHost() {
    local place=${DATABASE_CLIENT_TEST_URI#*://}
    place=${place##*@}
    place=${place%%/*}
    dbc --uri "mongodb://no-such-host.invalid,$place,127.0.0.1:1/?serverSelectionTimeoutMS=100" doctor
    expect_status 3
    [[ $out == *"fail  address: no-such-host.invalid: "*"ok    port: $place answers"*"fail  port: 127.0.0.1:1 refuses or does not answer"* ]] ||
        fail "$out"
    dbc --uri 'mongodb://127.0.0.1:1,127.0.0.1:2/?serverSelectionTimeoutMS=100' doctor
    expect_status 3
    [[ $out == *"fail  port: 127.0.0.1:1 "*"fail  port: 127.0.0.1:2 "* && $out != *" server: "* ]] || fail "$out"
    dbc --uri "mongodb://${folder//\//%2F}%2Fnone.sock/?serverSelectionTimeoutMS=100" doctor
    expect_status 3
    [[ $out == *"fail  port: $folder/none.sock refuses or does not answer"* ]] || fail "$out"
}

DoctorLooksAtTheTlsOfEveryHost() {
    mkfifo "$folder/said"
    local name line="" place
    local -a pids=() places=()
    for name in trusted other; do
        openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$name" -addext subjectAltName=IP:127.0.0.1 \
            -keyout "$folder/$name.key" -out "$folder/$name" 2>/dev/null
        openssl s_server -www -accept 127.0.0.1:0 -key "$folder/$name.key" -cert "$folder/$name" >"$folder/said" 2>/dev/null &
        pids+=($!)
        exec 8<"$folder/said"
        line=""
        until [[ $line == ACCEPT* ]]; do read -r line <&8 || fail "openssl does not listen"; done
        places+=("${line#ACCEPT }")
    done
    dbc --uri "mongodb://${places[0]},${places[1]}/?tls=true&tlsCAFile=$folder/trusted&serverSelectionTimeoutMS=2000" doctor
    for place in "${pids[@]}"; do
        kill "$place" 2>/dev/null || true
        wait "$place" 2>/dev/null || true
    done
    expect_status 3
    [[ $out == *"ok    tls: ${places[0]} agrees on it"*"fail  tls: ${places[1]}: "*"check tlsCAFile"* ]] || fail "$out"
}

DoctorTellsACertificateThatCannotBeTrustedFromAServerThatIsAway() {
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=here -addext subjectAltName=IP:127.0.0.1 \
        -keyout "$folder/key" -out "$folder/certificate" 2>/dev/null
    mkfifo "$folder/said"
    openssl s_server -www -accept 127.0.0.1:0 -key "$folder/key" -cert "$folder/certificate" >"$folder/said" 2>/dev/null &
    local pid=$! line="" place
    exec 8<"$folder/said"
    until [[ $line == ACCEPT* ]]; do read -r line <&8 || fail "openssl does not listen"; done
    place=${line#ACCEPT }
    dbc --uri "mongodb://$place/?tls=true&serverSelectionTimeoutMS=2000" doctor
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    expect_status 3
    [[ $out == *"ok    port: $place answers"*"fail  tls: "*"check tlsCAFile"* ]] || fail "$out"
}

AServerThatCannotBeReachedEndsWithStatusThree() {
    dbc --uri 'mongodb://127.0.0.1:1/?serverSelectionTimeoutMS=100' find a.b
    expect_status 3
    dbc --uri 'nonsense' find a.b
    expect_status 3
    expect_err "its form is mongodb://"
    dbc --uri 'mongodb://u:s3cret:%@h/' find a.b
    expect_status 3
    expect_err "the connection string cannot be read"
    [[ $err != *s3cret* ]] || fail "the password is shown: $err"
    echo secret >"$folder/password"
    dbc --password-file "$folder/password" find a.b
    expect_status 2
}

APasswordOfTheCommandLineIsHiddenInTheListOfProcesses() {
    mkfifo "$folder/never"
    exec 8<>"$folder/never" # held open: the program waits for input that never comes
    "$program" --uri 'mongodb://someone:s3cret@127.0.0.1:1/' import a.b <"$folder/never" 2>/dev/null &
    local pid=$!
    # The program hides it, letter by letter, before it reads; it is then asleep in the read.
    until [[ $(tr '\0' ' ' <"/proc/$pid/cmdline") == *"someone:******@127.0.0.1"* ]]; do kill -0 "$pid"; done
    [[ $(tr '\0' ' ' <"/proc/$pid/cmdline") != *s3cret* ]] || fail "$(tr '\0' ' ' <"/proc/$pid/cmdline")"
    kill "$pid"
    wait "$pid" || true
}

InterruptEndsAnImportCleanly() {
    mkfifo "$folder/input"
    "$program" import "$database.c" --batch 1 --state "$folder/state" <"$folder/input" 2>"$folder/err" &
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

InterruptEndsAFindAndAnExportCleanly() {
    awk 'BEGIN { for (n = 0; n < 5000; ++n) printf "{\"n\": %d, \"t\": \"%0100d\"}\n", n, n }' |
        "$program" -q import "$database.c"
    local command pid line
    for command in find export; do
        mkfifo "$folder/$command"
        "$program" "$command" "$database.c" >"$folder/$command" 2>"$folder/err" &
        pid=$!
        exec 8<"$folder/$command"
        read -r line <&8 # the rest does not fit into the pipe: it is still writing
        kill -INT "$pid"
        cat <&8 >/dev/null
        exec 8<&-
        status=0
        wait "$pid" || status=$?
        [[ $status == 130 ]] || fail "$command: status $status"
        grep -qx 'dbc: interrupted' "$folder/err" || fail "$command: $(<"$folder/err")"
    done
}

InterruptEndsAnImportThatWaitsForInput() {
    mkfifo "$folder/input"
    exec 9<>"$folder/input"
    "$program" import "$database.c" --batch 1 --state "$folder/state" <"$folder/input" 2>"$folder/err" &
    local pid=$!
    printf '{"n": 1}\n{"n": ' >&9
    until [[ -s $folder/state ]]; do kill -0 "$pid"; done
    kill -INT "$pid"
    status=0
    wait "$pid" || status=$?
    exec 9>&-
    [[ $status == 130 ]] || fail "status $status: $(<"$folder/err")"
    dbc count "$database.c" 'n=1'
    expect_out 1
}

OutputThatCannotBeWrittenIsAnError() {
    fill 1
    status=0
    "$program" count "$database.c" >/dev/full 2>"$folder/err" || status=$?
    expect_status 2
    grep -q "cannot be written" "$folder/err" || fail "$(<"$folder/err")"
}

expect_usage_error() { # MESSAGE ARGUMENT...
    dbc "${@:2}"
    expect_status 2
    [[ $err == "dbc: $1" ]] || fail "messages: $err; expected: dbc: $1"
}

MistypedCommandsAndOptionsAreAnsweredWithTheClosest() {
    expect_usage_error "unknown command 'fnd'; did you mean 'find'?" fnd "$database.c"
    expect_usage_error "unknown command 'files gte'; did you mean 'files get'?" files gte "$database"
    expect_usage_error "unknown option '--limt'; did you mean '--limit'?" find "$database.c" --limt 5
    expect_usage_error "unknown option '--quite'; did you mean '--quiet'?" find "$database.c" --quite
    expect_usage_error "unknown option '--frobnicate'" find "$database.c" --frobnicate
    expect_usage_error "unknown command 'users frobnicate'; there are: add passwd update rm" users frobnicate
    expect_usage_error "unexpected argument 'more'" ls "$database" more
}

NumbersBelowZeroAreAUsageError() {
    expect_usage_error "--limit: '-1' is not a whole number of 0 or more" find "$database.c" --limit -1
    expect_usage_error "--skip: 'x' is not a whole number of 0 or more" find "$database.c" --skip x
    expect_usage_error "--sample: '1.5' is not a whole number of 0 or more" schema "$database.c" --sample 1.5
}

HelpDescribesTheProgramAndEachCommand() {
    dbc help
    expect_status 0
    [[ $out == *find*files*doctor* ]] || fail "$out"
    dbc help find
    expect_status 0
    [[ $out == *"dbc find"*--limit* ]] || fail "$out"
    dbc help files put
    expect_status 0
    [[ $out == *"dbc files put"*--name* ]] || fail "$out"
    expect_usage_error "unknown command 'files pt'; did you mean 'files put'?" help files pt
}

HelpAndVersionEndWithStatusZero() {
    dbc --help
    expect_status 0
    dbc find --help
    expect_status 0
    local version='[0-9]+\.[0-9]+\.[0-9]+' option
    for option in --version -V; do
        dbc "$option"
        expect_status 0
        [[ $out =~ ^dbc\ $version$'\n'libdatabase_client\ $version$'\n'libmongoc\ $version$ ]] || fail "$out"
    done
    dbc
    expect_status 2
    expect_err "a command is missing; there are: find count"
}

"$behaviour"
