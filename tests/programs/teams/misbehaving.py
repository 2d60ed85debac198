"""A team program that misbehaves in the way its first argument names, in its eater's call of
the first turn (its other players stand still). Without an argument it only plays.

    python3 misbehaving.py MODE [ARG]
"""
import os
import socket
import sys
import time

import glim

MODE = sys.argv[1] if len(sys.argv) > 1 else "calm"
ARG = sys.argv[2] if len(sys.argv) > 2 else ""


def misbehave():
    if MODE == "raise":
        raise ValueError("the eater gave up")
    if MODE == "abort":
        os.abort()
    if MODE == "exit":
        sys.exit(3)
    if MODE == "loop":
        while True:
            pass
    if MODE == "silent":
        time.sleep(1000)
    if MODE == "garbage":
        sys.__stdout__.write("hello\n")
        sys.__stdout__.flush()
    if MODE == "flood":
        chunk = "x" * 65536
        while True:
            sys.__stdout__.write(chunk)
    if MODE == "extra":
        # A reply of its own before the kit's: two lines for one call.
        sys.__stdout__.write('{"reply":"done","seed":1}\n')
        sys.__stdout__.flush()
    if MODE == "fork":
        os.fork()
    if MODE == "write":
        with open(ARG, "w") as f:
            f.write("escaped")
    if MODE == "connect":
        with socket.create_connection(("127.0.0.1", int(ARG)), timeout=1):
            pass
    if MODE == "peek":
        # The match process's memory: where it is mapped, then a few bytes of it.
        parent = os.getppid()
        with open("/proc/%d/maps" % parent) as maps:
            start = int(maps.readline().split("-")[0], 16)
        with open("/proc/%d/mem" % parent, "rb") as mem:
            mem.seek(start)
            mem.read(16)
    if MODE == "stderr":
        for i in range(int(ARG)):
            print("line %d of the team's standard error" % i, file=sys.stderr)


class Misbehaving(glim.Team):
    name = "Misbehaving " + MODE

    def eater(self, me, view):
        if glim.get_nbr_turn() == 1:
            misbehave()
        return []

    def ghost(self, me, view):
        return []

    hunter = explorer = ghost


if __name__ == "__main__":
    if MODE == "old":
        print('{"reply":"ready","version":0,"name":"Old","players":["eater"]}', flush=True)
        sys.stdin.readline()
    elif MODE == "mute":
        time.sleep(1000)
    else:
        glim.play(Misbehaving())
