#!/usr/bin/env python3
"""A small internet radio on 127.0.0.1 for trying the player and for pictures.

Sends an MP3 file over and over as an ICY stream with in-band metadata, so the
player shows the station's stream title:

    python3 scripts/icy-radio.py demo/follow-the-lines.mp3 --title "Follow the Lines" &
    build/ui/cadenzo http://127.0.0.1:8765/live

Prints "listening on PORT" once it accepts connections (--port 0 picks a free
port). Each listener gets its own thread; the audio is paced at the file's
bit rate, so the player's buffers fill as from a real station.
"""
import argparse
import socket
import sys
import threading
import time

METAINT = 8000


def metadata_block(title):
    body = "StreamTitle='{}';".format(title).encode("utf-8")
    length = (len(body) + 15) // 16
    return bytes([length]) + body.ljust(16 * length, b"\0")


def serve(conn, audio, title, kbps):
    try:
        request = b""
        while b"\r\n\r\n" not in request:
            chunk = conn.recv(4096)
            if not chunk:
                return
            request += chunk
        head = ("ICY 200 OK\r\nicy-name:Cadenzo Loopback\r\nicy-genre:Demo\r\n"
                "content-type:audio/mpeg\r\nicy-br:{}\r\nicy-metaint:{}\r\n\r\n").format(kbps, METAINT)
        conn.sendall(head.encode("ascii"))
        block = metadata_block(title)
        bytes_per_second = kbps * 1000 // 8
        sent = 0
        start = time.monotonic()
        while True:
            for at in range(0, len(audio) - METAINT + 1, METAINT):
                conn.sendall(audio[at:at + METAINT] + block)
                sent += METAINT
                # A few seconds ahead of real time, then at the bit rate.
                ahead = sent / bytes_per_second - (time.monotonic() - start)
                if ahead > 4:
                    time.sleep(ahead - 4)
    except OSError:
        pass
    finally:
        conn.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mp3")
    parser.add_argument("--title", default="Cadenzo Loopback Radio")
    parser.add_argument("--port", type=int, default=8765)
    parser.add_argument("--kbps", type=int, default=128, help="the file's bit rate, for pacing")
    args = parser.parse_args()
    with open(args.mp3, "rb") as f:
        audio = f.read()
    audio = audio[:len(audio) // METAINT * METAINT]
    if not audio:
        sys.exit("icy-radio: {} is shorter than one metadata interval".format(args.mp3))
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(8)
    print("listening on {}".format(listener.getsockname()[1]), flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, audio, args.title, args.kbps), daemon=True).start()


if __name__ == "__main__":
    main()
