# A shared build cache for the cache checks, sourced by them: nginx on
# 127.0.0.1, on a free port, storing what is PUT under a folder and serving
# it back, as Bazel's HTTP cache protocol and ccache's http storage speak.

start_cache_server() {  # folder; sets cache_url
  local dir=$1 port
  mkdir -p "$dir/store" "$dir/temp"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  cat > "$dir/nginx.conf" <<CONF
user root;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/error.log;
events {}
http {
  access_log $dir/access.log;
  client_body_temp_path $dir/temp/body;
  proxy_temp_path $dir/temp/proxy;
  fastcgi_temp_path $dir/temp/fastcgi;
  uwsgi_temp_path $dir/temp/uwsgi;
  scgi_temp_path $dir/temp/scgi;
  server {
    listen 127.0.0.1:$port;
    root $dir/store;
    client_max_body_size 0;
    location / {
      dav_methods PUT;
      create_full_put_path on;
    }
  }
}
CONF
  /usr/sbin/nginx -p "$dir" -c "$dir/nginx.conf" -e "$dir/error.log"
  cache_url=http://127.0.0.1:$port
  for _ in $(seq 50); do
    curl -s -o /dev/null "$cache_url/" && return 0
    sleep 0.1
  done
  echo "FAIL: the cache server did not start: $(cat "$dir/error.log")"
  return 1
}

stop_cache_server() {  # folder
  [ -f "$1/nginx.pid" ] || return 0
  kill "$(cat "$1/nginx.pid")" 2> /dev/null || true
  for _ in $(seq 50); do
    [ -f "$1/nginx.pid" ] || return 0
    sleep 0.1
  done
}
