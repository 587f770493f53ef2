# Private servers on loopback for the tests, stopped when the run ends.
SERVER_ROOT=""
PG_DATA=""
PG_BIN=/usr/lib/postgresql/15/bin

free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$(( 20000 + RANDOM % 20000 ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"; return 0
    fi
  done
  return 1
}

# Runs a command as the postgres user when we are root (the server refuses root).
as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

start_postgres() {
  SERVER_ROOT=$(mktemp -d /tmp/chenghe-servers.XXXXXX)
  chmod 755 "$SERVER_ROOT"
  PG_DATA="$SERVER_ROOT/pg"
  mkdir -p "$PG_DATA"
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$PG_DATA"
  local port; port=$(free_port)
  as_postgres "$PG_BIN/initdb" -D "$PG_DATA" -U sa --auth=trust -E UTF8 --locale=C.UTF-8 >"$SERVER_ROOT/initdb.log" 2>&1 \
    || { cat "$SERVER_ROOT/initdb.log"; echo "PostgreSQL: initdb failed" >&2; return 1; }
  as_postgres "$PG_BIN/pg_ctl" -D "$PG_DATA" -l "$PG_DATA/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$PG_DATA -c fsync=off -c max_connections=200" start \
    || { cat "$PG_DATA/server.log"; echo "PostgreSQL: the server did not start" >&2; return 1; }
  export CHENGHE_PG_HOST=127.0.0.1 CHENGHE_PG_PORT=$port CHENGHE_PG_USER=sa
  echo "PostgreSQL listening on 127.0.0.1:$port"
}

stop_servers() {
  if [ -n "$PG_DATA" ] && [ -f "$PG_DATA/postmaster.pid" ]; then
    as_postgres "$PG_BIN/pg_ctl" -D "$PG_DATA" -m fast stop >/dev/null 2>&1 || true
  fi
  [ -n "$SERVER_ROOT" ] && rm -rf "$SERVER_ROOT"
  return 0
}
