# How dbc finds the server and handles passwords.
load helper

@test "the database of the connection string is the default" {
    local hosts=${DBC_URI%%\?*} options=""
    [[ $DBC_URI != *\?* ]] || options=?${DBC_URI#*\?}
    [[ $hosts =~ ^([^/]*//[^/]*) ]]
    export DBC_URI="${BASH_REMATCH[1]}/$database$options"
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

@test "the default server is 127.0.0.1:27017" {
    DBC_URI='' dbc doctor
    [[ $out == *$'\nok    address: 127.0.0.1 resolves\n'*" port: 127.0.0.1:27017 "* ]] || fail "$out"
}

@test "an unreachable server or an invalid connection string ends with status 3" {
    dbc --uri 'mongodb://127.0.0.1:1/?serverSelectionTimeoutMS=100' find a.b
    expect_status 3
    expect_err "dbc: run 'dbc doctor' to find the reason; --uri or DBC_URI names the server"
    dbc --uri 'nonsense' find a.b
    expect_status 3
    expect_err "its format is mongodb://"
    dbc --uri 'mongodb://u:s3cret:%@h/' find a.b
    expect_status 3
    expect_err "the connection string is invalid"
    [[ $err != *s3cret* ]] || fail "the password is shown: $err"
    echo secret >"$folder/password"
    dbc --password-file "$folder/password" find a.b
    expect_status 2
}

@test "users are created, changed and removed without a password on the command line" {
    export DBC_URI=$DATABASE_CLIENT_TEST_AUTH_URI
    local name="u$RANDOM$$" place=${DATABASE_CLIENT_TEST_AUTH_URI#*@}
    echo "s3cret/@:" >"$folder/password"
    dbc users add "$database" "$name" --new-password-file "$folder/password"
    expect_status 0
    expect_out ""
    [[ $err == "added $name" ]] || fail "messages: $err"
    dbc users ls "$database"
    expect_status 0
    [[ $out == "$name"* ]] || fail "$out"
    DBC_URI="mongodb://${place%%/*}/?authSource=$database" dbc --user "$name" --password-file "$folder/password" doctor
    expect_status 0
    DBC_NEW_PASSWORD=other dbc users passwd "$database" "$name"
    expect_status 0
    [[ $err == "changed the password of $name" ]] || fail "messages: $err"
    dbc --quiet users passwd "$database" "$name" --new-password-file "$folder/password"
    expect_no_messages
    DBC_NEW_PASSWORD=other dbc users passwd "$database" "$name"
    DBC_URI="mongodb://${place%%/*}/?authSource=$database" dbc --user "$name" --password-file "$folder/password" doctor
    expect_status 3
    [[ $out != *s3cret* && $err != *s3cret* ]] || fail "the password is shown"
    dbc users rm "$database" "$name"
    expect_status 0
    [[ $err == "removed $name" ]] || fail "messages: $err"
    dbc users rm "$database" "$name"
    expect_status 1
    dbc users ls "$database"
    expect_status 1
    expect_out ""
}

# Runs dbc on a terminal as the user root, and types the password that it asks for.
dbc_with_typed_password() { # ARGUMENT...
    local secret=${DATABASE_CLIENT_TEST_AUTH_URI#*root:} keys=$folder/keys pid
    secret=${secret%%@*}
    rm -f "$keys" "$folder/terminal"
    mkfifo "$keys"
    script -qfec "$program --uri 'mongodb://${DATABASE_CLIENT_TEST_AUTH_URI#*@}' --user root $*" "$folder/terminal" <"$keys" >/dev/null &
    pid=$!
    exec 8>"$keys"
    until grep -q 'Password of root' "$folder/terminal" 2>/dev/null; do kill -0 "$pid"; done
    printf '%s\n' "$secret" >&8
    status=0
    wait "$pid" || status=$?
    exec 8>&-
    out=$(<"$folder/terminal")
    [[ $out != *"$secret"* ]] || fail "the password is shown"
}

@test "update and remove ask for a password once" {
    "$program" --uri "$DATABASE_CLIENT_TEST_AUTH_URI" -q insert "$database.c" '{"n": 1}'
    local arguments
    for arguments in "update $database.c n=1 -d {\\\"n\\\":2}" "remove $database.c n=2"; do
        dbc_with_typed_password "$arguments"
        expect_status 0
        [[ $(grep -o 'Password of root' "$folder/terminal" | wc -l) == 1 ]] || fail "$arguments: $out"
    done
}

@test "a password that is typed is not shown" {
    dbc_with_typed_password count "$database.c" # fails if the password is shown
    expect_status 1
}

@test "a password on the command line is hidden in the list of processes" {
    mkfifo "$folder/never"
    exec 8<>"$folder/never" # stays open, so the program waits for input
    "$program" --uri 'mongodb://someone:s3cret@127.0.0.1:1/' import a.b <"$folder/never" 2>/dev/null &
    local pid=$!
    # The program overwrites the password before it reads, and then sleeps in read().
    until [[ $(tr '\0' ' ' <"/proc/$pid/cmdline") == *"someone:******@127.0.0.1"* ]]; do kill -0 "$pid"; done
    [[ $(tr '\0' ' ' <"/proc/$pid/cmdline") != *s3cret* ]] || fail "$(tr '\0' ' ' <"/proc/$pid/cmdline")"
    kill "$pid"
    wait "$pid" || true
}
