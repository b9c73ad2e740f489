#!/usr/bin/python3
"""A small scripted upstream news server on 127.0.0.1, from which a caching server (leafnode's
fetchnews) takes the groups of a groups file and their articles.

    nntp-upstream.py GROUPSFILE

GROUPSFILE: NAME<TAB>DESCRIPTION<TAB>ARTICLES[<TAB>GAP], as tests/servers/groups.tsv
describes it. A group is served with ARTICLES + GAP articles; the GAP articles right after
the first carry the header "X-Kestrum-Gap: yes", so that the caller can remove them again
once they are fetched and leave a gap in the numbers. An empty DESCRIPTION gives the group
no LIST NEWSGROUPS line.

Listens on a port the system picks, prints it as the first line on standard output, and
serves until standard input is closed (so it never outlives the script that started it).
Answers the commands a fetching server sends (MODE READER, DATE, LIST, LIST NEWSGROUPS,
NEWGROUPS, GROUP, XOVER, XHDR, ARTICLE, HEAD, BODY, STAT, QUIT) and 500 to the rest.
"""

import email.utils
import os
import socket
import sys
import threading
import time

DOMAIN = "upstream.kestrum.invalid"


class Group:
    def __init__(self, name, description, articles, gap):
        self.name = name
        self.description = description
        self.count = articles + gap
        self.gap = gap


def read_groups(path):
    groups = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")

            def fail(message):
                sys.exit(f"nntp-upstream: {path} line {number}: {message}")

            if len(fields) < 3 or len(fields) > 4:
                fail("expected NAME<TAB>DESCRIPTION<TAB>ARTICLES[<TAB>GAP]")
            name, description, articles = fields[0], fields[1], fields[2] or "0"
            gap = fields[3] if len(fields) == 4 and fields[3] else "0"
            if not articles.isdigit() or not gap.isdigit():
                fail("ARTICLES and GAP must be numbers")
            if int(gap) > 0 and int(articles) < 2:
                fail("a gap needs an article before it and one after it")
            if name in groups:
                fail(f"group {name} twice")
            groups[name] = Group(name, description, int(articles), int(gap))
    return groups


class Article:
    """Article number n of a group: a few headers and a one-line body."""

    def __init__(self, group, n, date):
        self.number = n
        self.message_id = f"<{n}.{group.name}@{DOMAIN}>"
        self.subject = f"Article {n} of {group.count} in {group.name}"
        self.sender = "Kestrum Tests <tests@example.com>"
        self.date = date
        gap = "X-Kestrum-Gap: yes\r\n" if 2 <= n <= 1 + group.gap else ""
        self.head = (f"Path: {DOMAIN}!not-for-mail\r\nFrom: {self.sender}\r\n"
                     f"Newsgroups: {group.name}\r\nSubject: {self.subject}\r\n"
                     f"Date: {date}\r\nMessage-ID: {self.message_id}\r\nLines: 1\r\n{gap}")
        self.body = f"Article {n}.\r\n"

    def header(self, name):
        return {"subject": self.subject, "from": self.sender, "date": self.date,
                "message-id": self.message_id, "bytes": str(len(self.head) + 2 + len(self.body)),
                "lines": "1"}.get(name.lower(), "")


class Session:
    def __init__(self, connection, groups, articles):
        self.out = connection.makefile("wb")
        self.lines = connection.makefile("rb")
        self.groups = groups
        self.articles = articles  # (group name, number) -> Article
        self.current = None

    def send(self, *lines):
        self.out.write("".join(line + "\r\n" for line in lines).encode("utf-8"))
        self.out.flush()

    def send_text(self, status, text):
        # Dot-stuffing is never needed: no line of ours starts with a period.
        self.out.write((status + "\r\n" + text + ".\r\n").encode("utf-8"))
        self.out.flush()

    def numbers(self, argument):
        group = self.groups[self.current]
        low, dash, high = argument.partition("-")
        low = int(low) if low.isdigit() else 1
        high = (int(high) if high.isdigit() else group.count) if dash else low
        return [n for n in range(max(low, 1), min(high, group.count) + 1)]

    def find(self, argument):
        """The article a command names: a message-id or a number in the current group."""
        if argument.startswith("<"):
            for article in self.articles.values():
                if article.message_id == argument:
                    return article
            return None
        if self.current is None or not argument.isdigit():
            return None
        return self.articles.get((self.current, int(argument)))

    def run(self):
        self.send("200 Kestrum test upstream ready (posting ok)")
        for raw in self.lines:
            words = raw.decode("utf-8", "replace").rstrip("\r\n").split()
            command = words[0].upper() if words else ""
            argument = words[1] if len(words) > 1 else ""
            if command == "QUIT":
                self.send("205 Bye")
                return
            elif command == "MODE":
                self.send("200 Reader mode")
            elif command == "DATE":
                self.send("111 " + time.strftime("%Y%m%d%H%M%S", time.gmtime()))
            elif command == "LIST" and argument.upper() in ("", "ACTIVE"):
                self.send("215 Newsgroups follow",
                          *(f"{g.name} {g.count} {1 if g.count else 0} y" for g in self.groups.values()), ".")
            elif command == "LIST" and argument.upper() == "NEWSGROUPS":
                self.send("215 Descriptions follow",
                          *(f"{g.name}\t{g.description}" for g in self.groups.values() if g.description), ".")
            elif command == "NEWGROUPS":
                self.send("231 No new groups", ".")
            elif command == "GROUP":
                group = self.groups.get(argument)
                if group is None:
                    self.send("411 No such group")
                    continue
                self.current = group.name
                self.send(f"211 {group.count} {1 if group.count else 0} {group.count} {group.name}")
            elif command in ("XOVER", "XHDR") and self.current is None:
                self.send("412 No group selected")
            elif command == "XOVER":
                found = [self.articles[(self.current, n)] for n in self.numbers(argument or "1-")]
                self.send("224 Overview follows",
                          *("\t".join([str(a.number), a.subject, a.sender, a.date, a.message_id, "",
                                       a.header("bytes"), "1"]) for a in found), ".")
            elif command == "XHDR":
                found = [self.articles[(self.current, n)] for n in self.numbers(words[2] if len(words) > 2 else "1-")]
                self.send("221 Headers follow", *(f"{a.number} {a.header(argument)}" for a in found), ".")
            elif command in ("ARTICLE", "HEAD", "BODY", "STAT"):
                article = self.find(argument)
                if article is None:
                    self.send("430 No such article" if argument.startswith("<") else "423 No such article")
                    continue
                status = {"ARTICLE": 220, "HEAD": 221, "BODY": 222, "STAT": 223}[command]
                status = f"{status} {article.number} {article.message_id}"
                if command == "STAT":
                    self.send(status)
                elif command == "HEAD":
                    self.send_text(status, article.head)
                elif command == "BODY":
                    self.send_text(status, article.body)
                else:
                    self.send_text(status, article.head + "\r\n" + article.body)
            else:
                self.send("500 Unknown command")


def serve(connection, groups, articles):
    try:
        with connection:
            Session(connection, groups, articles).run()
    except (OSError, ValueError):
        pass  # a client that went away ends its session only


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: nntp-upstream.py GROUPSFILE")
    groups = read_groups(sys.argv[1])
    # An hour old: well within any maximum age a fetching server applies.
    date = email.utils.formatdate(time.time() - 3600)
    articles = {(g.name, n): Article(g, n, date) for g in groups.values() for n in range(1, g.count + 1)}

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)

    def watch_stdin():
        sys.stdin.buffer.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection, groups, articles), daemon=True).start()


if __name__ == "__main__":
    main()
