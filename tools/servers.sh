# Private servers on loopback for the tests, stopped when the run ends.
SERVER_ROOT=""
PG_DATA=""
PG_BIN=/usr/lib/postgresql/15/bin
SMB_PID=""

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

make_server_root() {
  [ -n "$SERVER_ROOT" ] && return 0
  SERVER_ROOT=$(mktemp -d /tmp/chenghe-servers.XXXXXX)
  chmod 755 "$SERVER_ROOT"
}

start_postgres() {
  make_server_root
  PG_DATA="$SERVER_ROOT/pg"
  mkdir -p "$PG_DATA"
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$PG_DATA"
  local port; port=$(free_port)
  # sa is the tests' superuser: they make databases, and login roles such as a
  # shop's server gives the program. A shop's PCs never log in as one (README).
  as_postgres "$PG_BIN/initdb" -D "$PG_DATA" -U sa --auth=trust -E UTF8 --locale=C.UTF-8 >"$SERVER_ROOT/initdb.log" 2>&1 \
    || { cat "$SERVER_ROOT/initdb.log"; echo "PostgreSQL: initdb failed" >&2; return 1; }
  as_postgres "$PG_BIN/pg_ctl" -D "$PG_DATA" -l "$PG_DATA/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$PG_DATA -c fsync=off -c max_connections=200" start \
    || { cat "$PG_DATA/server.log"; echo "PostgreSQL: the server did not start" >&2; return 1; }
  # The binaries too: a test that stops and starts a server runs a small one of its own.
  export CHENGHE_PG_HOST=127.0.0.1 CHENGHE_PG_PORT=$port CHENGHE_PG_USER=sa CHENGHE_PG_BIN=$PG_BIN
  echo "PostgreSQL listening on 127.0.0.1:$port"
}

# A private smbd with one share "path" and one account, for the photo share tests.
start_samba() {
  make_server_root
  local root="$SERVER_ROOT/smb" user password="chenghe-share-1" port
  mkdir -p "$root"/{private,lock,state,cache,pid,ncalrpc,log,share}
  chmod 755 "$root" "$root/share"
  if [ "$(id -u)" -eq 0 ]; then
    user=chenghe_share
    id -u "$user" >/dev/null 2>&1 || useradd -M -s /usr/sbin/nologin "$user"
    chown "$user" "$root/share"
  else
    user=$(id -un)
  fi
  port=$(free_port) || { echo "Samba: no free port" >&2; return 1; }
  cat >"$root/smb.conf" <<CONF
[global]
 server role = standalone server
 smb ports = $port
 bind interfaces only = yes
 interfaces = lo
 disable netbios = yes
 private dir = $root/private
 lock directory = $root/lock
 state directory = $root/state
 cache directory = $root/cache
 pid directory = $root/pid
 ncalrpc dir = $root/ncalrpc
 log file = $root/log/log.%m
 passdb backend = tdbsam:$root/private/passdb.tdb
 map to guest = never
 load printers = no
 printcap name = /dev/null
 disable spoolss = yes
[path]
 path = $root/share
 read only = no
 valid users = $user
CONF
  if [ "$(id -u)" -eq 0 ]; then
    printf '%s\n%s\n' "$password" "$password" | smbpasswd -c "$root/smb.conf" -s -a "$user" >"$root/account.log" 2>&1
  else
    printf '%s\n%s\n' "$password" "$password" | pdbedit -s "$root/smb.conf" -t -a -u "$user" >"$root/account.log" 2>&1
  fi || { cat "$root/account.log"; echo "Samba: the account could not be made" >&2; return 1; }
  smbd --foreground --debug-stdout --configfile="$root/smb.conf" >"$root/log/smbd.log" 2>&1 &
  SMB_PID=$!
  for _ in $(seq 1 100); do
    if ! kill -0 "$SMB_PID" 2>/dev/null; then
      cat "$root/log/smbd.log"; SMB_PID=""; echo "Samba: smbd exited at start" >&2; return 1
    fi
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      export CHENGHE_SMB_HOST=127.0.0.1 CHENGHE_SMB_PORT=$port CHENGHE_SMB_SHARE=path \
             CHENGHE_SMB_USER=$user CHENGHE_SMB_PASSWORD=$password CHENGHE_SMB_FOLDER="$root/share"
      echo "Samba listening on 127.0.0.1:$port"
      return 0
    fi
    sleep 0.1
  done
  cat "$root/log/smbd.log"; echo "Samba: the server did not start" >&2
  return 1
}

stop_servers() {
  if [ -n "$SMB_PID" ]; then
    kill -TERM "$SMB_PID" 2>/dev/null || true
    wait "$SMB_PID" 2>/dev/null || true
  fi
  if [ -n "$PG_DATA" ] && [ -f "$PG_DATA/postmaster.pid" ]; then
    as_postgres "$PG_BIN/pg_ctl" -D "$PG_DATA" -m fast stop >/dev/null 2>&1 || true
  fi
  [ -n "$SERVER_ROOT" ] && rm -rf "$SERVER_ROOT"
  return 0
}
