#!/usr/bin/python3
"""A TLS server on 127.0.0.1 that offers HTTP/2 and HTTP/1.1 by ALPN and
answers each path as a route file says, speaking whichever the client chose.

    h2responder.py CERT KEY ROUTES

ROUTES is a JSON file: {"/path": {"status": 200, "body": "<file>",
"length": true, "cut": 3000, "reset_code": 2, "headers": [["name", "value"]]}}.
"length": a content-length is sent (over HTTP/1.1 without it the body is
chunked, one chunk announced for the whole body). "cut" >= 0: only that many
bytes of the body go out, then over HTTP/2 the stream is reset with
"reset_code" (an HTTP/2 error code; the connection stays for other streams),
over HTTP/1.1 the connection is reset (RST, no FIN). A path without a route
gets a 404.

Prints "PORT <n>" once it listens, then "REQUEST <protocol> <path>
<accept-encoding or ->" for every request as it arrives, protocol "h2" or
"http/1.1". Runs until stdin closes (the test's end) or it is killed.
"""

import fcntl
import json
import socket
import ssl
import struct
import sys
import termios
import threading
import time

import h2.config
import h2.connection
import h2.events


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def load_routes(path):
    with open(path, encoding="utf-8") as f:
        routes = json.load(f)
    for route in routes.values():
        with open(route["body"], "rb") as f:
            route["bytes"] = f.read()
    return routes


def reset_socket(sock):
    # What was written must have reached the client before the reset: a
    # close with a zero linger drops what the system still holds to send.
    # SIOCOUTQ counts the bytes the peer has not yet acknowledged.
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        unsent = struct.unpack("i", fcntl.ioctl(sock.fileno(), termios.TIOCOUTQ, b"\0\0\0\0"))[0]
        if unsent == 0:
            break
        time.sleep(0.002)
    # A zero linger makes close send RST instead of FIN.
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    sock.close()


def serve_h2(sock, routes):
    conn = h2.connection.H2Connection(h2.config.H2Configuration(client_side=False, header_encoding="utf-8"))
    conn.initiate_connection()
    sock.sendall(conn.data_to_send())
    # Bodies still to go out, by stream, as flow control lets them.
    pending = {}

    def pump():
        for stream_id in list(pending):
            data, cut_code = pending[stream_id]
            while data:
                window = min(conn.local_flow_control_window(stream_id), conn.max_outbound_frame_size)
                if window <= 0:
                    break
                conn.send_data(stream_id, data[:window])
                data = data[window:]
            if data:
                pending[stream_id] = (data, cut_code)
                continue
            del pending[stream_id]
            if cut_code is None:
                conn.end_stream(stream_id)
            else:
                conn.reset_stream(stream_id, error_code=cut_code)

    while True:
        try:
            received = sock.recv(65536)
        except (OSError, ssl.SSLError):
            return
        if not received:
            return
        try:
            events = conn.receive_data(received)
        except Exception:
            return
        for event in events:
            if isinstance(event, h2.events.RequestReceived):
                headers = dict(event.headers)
                path = headers.get(":path", "")
                say("REQUEST h2 %s %s" % (path, headers.get("accept-encoding", "-")))
                route = routes.get(path)
                if route is None:
                    conn.send_headers(event.stream_id, [(":status", "404"), ("content-length", "0")], end_stream=True)
                    continue
                body = route["bytes"]
                head = [(":status", str(route.get("status", 200)))]
                if route.get("length", True):
                    head.append(("content-length", str(len(body))))
                head += [(name.lower(), value) for name, value in route.get("headers", [])]
                conn.send_headers(event.stream_id, head)
                cut = route.get("cut", -1)
                if cut >= 0:
                    pending[event.stream_id] = (body[:cut], route.get("reset_code", 2))
                else:
                    pending[event.stream_id] = (body, None)
        pump()
        out = conn.data_to_send()
        if out:
            try:
                sock.sendall(out)
            except (OSError, ssl.SSLError):
                return


def serve_http1(sock, routes):
    buffered = b""
    while True:
        while b"\r\n\r\n" not in buffered:
            try:
                received = sock.recv(65536)
            except (OSError, ssl.SSLError):
                return
            if not received:
                return
            buffered += received
        head, buffered = buffered.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        parts = lines[0].split(" ")
        path = parts[1] if len(parts) > 1 else ""
        fields = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            fields[name.strip().lower()] = value.strip()
        say("REQUEST http/1.1 %s %s" % (path, fields.get("accept-encoding", "-")))
        route = routes.get(path)
        if route is None:
            sock.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
            continue
        body = route["bytes"]
        status = route.get("status", 200)
        out = "HTTP/1.1 %d %s\r\n" % (status, "OK" if status == 200 else "Status")
        length = route.get("length", True)
        out += "Content-Length: %d\r\n" % len(body) if length else "Transfer-Encoding: chunked\r\n"
        for name, value in route.get("headers", []):
            out += "%s: %s\r\n" % (name, value)
        out = out.encode("latin-1") + b"\r\n"
        cut = route.get("cut", -1)
        sent = body if cut < 0 else body[:cut]
        if length:
            out += sent
        else:
            out += b"%x\r\n" % len(body) + sent
            if cut < 0:
                out += b"\r\n0\r\n\r\n"
        sock.sendall(out)
        if cut >= 0:
            reset_socket(sock)
            return


def serve(raw, context, routes):
    try:
        sock = context.wrap_socket(raw, server_side=True)
    except (OSError, ssl.SSLError):
        raw.close()
        return
    try:
        if sock.selected_alpn_protocol() == "h2":
            serve_h2(sock, routes)
        else:
            serve_http1(sock, routes)
    finally:
        try:
            sock.close()
        except OSError:
            pass


def main():
    cert, key, routes_path = sys.argv[1:4]
    routes = load_routes(routes_path)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    context.set_alpn_protocols(["h2", "http/1.1"])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)

    def accept():
        while True:
            raw, _ = listener.accept()
            threading.Thread(target=serve, args=(raw, context, routes), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    say("PORT %d" % listener.getsockname()[1])
    # The test closes stdin (or ends) when it is done.
    sys.stdin.read()


if __name__ == "__main__":
    main()
