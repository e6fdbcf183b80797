#!/usr/bin/env python3
"""Writes the sample data folder: one trading year of made-up daily records
for each of the six currency futures, and their contract highs and lows.

The figures are sample data for trying the programs out, not market history:
a random walk from a fixed seed around the price levels of the help guide's
examples (D MARK .65, SWISS .75, YEN .74, CANADA .81, AUSSIE .74, STERLING
1.89), on the weekdays of 2025 on which the exchange settled (holidays left
out). Running it again gives the same files byte for byte.

    python3 scripts/make_sample.py [FOLDER]     (default: sample/)
"""

import datetime
import os
import random
import sys

SEED = 19910612
YEAR = 2025

# Weekdays of the year without a settlement: New Year, the Martin Luther King
# and Presidents days, Good Friday, Memorial Day, Juneteenth, Independence
# Day, Labor Day, Thanksgiving and Christmas.
HOLIDAYS = {
    datetime.date(2025, 1, 1), datetime.date(2025, 1, 20), datetime.date(2025, 2, 17),
    datetime.date(2025, 4, 18), datetime.date(2025, 5, 26), datetime.date(2025, 6, 19),
    datetime.date(2025, 7, 4), datetime.date(2025, 9, 1), datetime.date(2025, 11, 27),
    datetime.date(2025, 12, 25),
}

# daily file, contract file, starting settle, lowest and highest settle the
# walk may reach, spread of the daily move (all in points of .0001), typical
# volume, starting open interest
CURRENCIES = [
    ("DM.ASC", "CHM.ASC", 6544, 5800, 7200, 34, 26000, 78000),
    ("SF.ASC", "CHS.ASC", 7577, 6800, 8400, 38, 21000, 45000),
    ("JY.ASC", "CHY.ASC", 7388, 6600, 8200, 36, 29000, 95000),
    ("CD.ASC", "CHC.ASC", 8123, 7500, 8800, 26, 14000, 52000),
    ("BP.ASC", "CHB.ASC", 18988, 17500, 20000, 52, 19000, 48000),
    ("AD.ASC", "CHA.ASC", 7433, 6600, 8200, 34, 11000, 28000),
]

MIN_RANGE, MAX_RANGE = 30, 120          # day's high less low, in points
MIN_VOLUME, MAX_VOLUME = 5000, 60000
MIN_OPEN_INTEREST, MAX_OPEN_INTEREST = 20000, 120000


def trading_days(year):
    day = datetime.date(year, 1, 1)
    while day.year == year:
        if day.weekday() < 5 and day not in HOLIDAYS:
            yield day
        day += datetime.timedelta(days=1)


def yymmdd(day):
    return f"{day.year % 100:02d}{day.month:02d}{day.day:02d}"


def price(points):
    """A price in points as the system writes it: .6544, .657, 1.8988, 1.89."""
    whole, frac = divmod(points, 10000)
    decimals = f"{frac:04d}".rstrip("0")
    if not decimals:
        return str(whole)
    return ("" if whole == 0 else str(whole)) + "." + decimals


def clip(value, low, high):
    return max(low, min(high, value))


def one_year(rng, start, floor, ceiling, spread, volume_base, open_interest):
    """The daily records of one currency as tuples of whole numbers."""
    records = []
    close = start
    for day in trading_days(YEAR):
        # The open lies near yesterday's settle; the day's move from the open
        # is pulled gently back toward the start so the year stays in range.
        opening = clip(close + round(clip(rng.gauss(0, 8), -20, 20)), floor, ceiling)
        pull = (start - opening) * 0.02
        move = round(clip(rng.gauss(pull, spread), -95, 95))
        settle = clip(opening + move, floor, ceiling)
        body = abs(settle - opening)
        day_range = max(rng.randint(MIN_RANGE, MAX_RANGE), body + rng.randint(5, 25))
        day_range = min(MAX_RANGE, day_range)
        above = rng.randint(0, day_range - body)
        high = max(opening, settle) + above
        low = min(opening, settle) - (day_range - body - above)
        # Busy days trade more.
        volume = volume_base * (0.6 + 0.8 * day_range / MAX_RANGE) * rng.lognormvariate(0, 0.25)
        volume = clip(round(volume), MIN_VOLUME, MAX_VOLUME)
        open_interest += round(rng.gauss(0, 0.012) * open_interest)
        open_interest = clip(open_interest, MIN_OPEN_INTEREST, MAX_OPEN_INTEREST)
        records.append((yymmdd(day), opening, high, low, settle, volume, open_interest))
        close = settle
    return records


def write_lines(path, lines):
    with open(path, "w", newline="") as f:
        for line in lines:
            f.write(line + "\r\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "sample")
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(SEED)
    for daily, contract, start, floor, ceiling, spread, volume, open_interest in CURRENCIES:
        records = one_year(rng, start, floor, ceiling, spread, volume, open_interest)
        write_lines(os.path.join(folder, daily), [
            ",".join([date, price(o), price(h), price(l), price(c), str(v), str(oi)])
            for date, o, h, l, c, v, oi in records
        ])
        # The current contract has traded longer than this year: its high and
        # low lie beyond the year's.
        contract_high = max(r[2] for r in records) + rng.randint(15, 140)
        contract_low = min(r[3] for r in records) - rng.randint(15, 140)
        write_lines(os.path.join(folder, contract),
                    [price(contract_high) + "," + price(contract_low)])


if __name__ == "__main__":
    main()
