#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_prefs_load: small save files, sound and damaged, in corpus/prefs_load/.

Run it again after changing the store's table; the files are kept small (512-byte pages)."""
import os
import sqlite3

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "prefs_load")
TABLE = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
ROWS = [("Cash", 0, 7000), ("PriceMultiple", 1, 1.5), ("InfiniteDriveLocation", 2, "Snow"),
        ("Level_1_Unlocked", 0, 1), ("Vehicle 0", 0, 1)]


def database(name, *statements, rows=None, table="prefs"):
    path = os.path.join(OUT, name)
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("PRAGMA page_size=512")
    for sql in statements:
        db.execute(sql)
    if rows:
        width = len(rows[0])
        db.executemany(f"INSERT INTO {table} VALUES({','.join('?' * width)})", rows)
    db.commit()
    db.close()
    return path


def main():
    os.makedirs(OUT, exist_ok=True)
    database("sound.db", TABLE, rows=ROWS)
    database("empty-table.db", TABLE)
    database("no-table.db", "CREATE TABLE other(x)")
    database("no-primary-key.db", "CREATE TABLE prefs(key TEXT NOT NULL, type INTEGER NOT NULL, value)", rows=ROWS)
    database("no-type-column.db", "CREATE TABLE prefs(key TEXT PRIMARY KEY, value)",
             rows=[(k, v) for k, _, v in ROWS])
    database("view.db", "CREATE TABLE data(key TEXT PRIMARY KEY, type INTEGER, value)",
             "CREATE VIEW prefs AS SELECT key, type, value FROM data", rows=ROWS, table="data")
    database("odd-values.db", TABLE, rows=[("Cash", 0, 9999999999), ("Score", 0, -9999999999), ("Far", 1, 1e300),
                                           ("Endless", 1, float("inf")), ("Kind", 7, 1), ("Text", 0, "abc"),
                                           ("Bytes", 2, b"\xff\xfe")])
    sound = open(database("many-rows.db", TABLE, rows=ROWS + [(f"Level_{i}_Completed", 0, 1) for i in range(40)]),
                 "rb").read()
    # Damaged copies of a sound file: cut short, a page of the index zeroed, a header byte changed.
    with open(os.path.join(OUT, "truncated.db"), "wb") as f:
        f.write(sound[: len(sound) // 2])
    page = 512
    with open(os.path.join(OUT, "zeroed-page.db"), "wb") as f:
        f.write(sound[: 2 * page] + bytes(page) + sound[3 * page:])
    with open(os.path.join(OUT, "bad-header.db"), "wb") as f:
        f.write(sound[:18] + b"\x07" + sound[19:])
    with open(os.path.join(OUT, "not-a-database.db"), "wb") as f:
        f.write(b"this is not a database, just some text")
    open(os.path.join(OUT, "zero-bytes.db"), "wb").close()


if __name__ == "__main__":
    main()
