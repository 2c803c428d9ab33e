#!/usr/bin/python3
"""Writes a realistic LITAS-ESIS payment file of N lines for the benchmarks.

    make_payments.py [--one-payer] N OUT.mokesis

Each line holds 25 tab-separated fields, Windows-1257 bytes, CR LF line ends:
document number, execution date (YYYYMMDD), the debtor's IBAN, name, code and
BIC, now and then a customer identifier and an ultimate debtor, the creditor's
IBAN, name and code, now and then an ultimate creditor, the amount in cents,
the currency (or empty, which means EUR), and either a creditor reference
(RF, ISO 11649) or a purpose text. Names and purposes carry Lithuanian
letters; IBANs, personal codes, company codes and references have correct
check digits, so every code a check looks at is one it accepts.

The output depends on N alone: the same N gives the same bytes, and the
first K lines are the same for every N >= K. Only random.random() is used,
whose sequence for a given seed Python keeps from one version to the next.

--one-payer makes a payroll instead: the same lines, except that every one
has the first debtor, the first date and neither a customer identifier nor
an ultimate debtor, so that a salary conversion makes one block of them all.

bench/peer_lxml.py imports payments() to put the same data in its document.
Standard library only; run it with /usr/bin/python3.
"""

import datetime
import math
import random
import sys

SEED = 20260601

# Lithuanian banks: the bank code inside the IBAN and the bank's BIC.
BANKS = [
    ("73000", "HABALT22"),  # Swedbank
    ("70440", "CBVILT2X"),  # SEB
    ("40100", "AGBLLT2X"),  # Luminor
    ("71800", "CBSBLT26"),  # Šiaulių bankas
    ("72900", "INDULT2X"),  # Citadele
]

# (man's surname, woman's surname)
SURNAMES = [
    ("Kazlauskas", "Kazlauskienė"), ("Jankauskas", "Jankauskaitė"), ("Petrauskas", "Petrauskienė"),
    ("Stankevičius", "Stankevičiūtė"), ("Vasiliauskas", "Vasiliauskienė"), ("Žukauskas", "Žukauskaitė"),
    ("Butkus", "Butkienė"), ("Paulauskas", "Paulauskienė"), ("Urbonas", "Urbonaitė"),
    ("Kavaliauskas", "Kavaliauskienė"), ("Baranauskas", "Baranauskienė"), ("Pocius", "Pocienė"),
    ("Sakalauskas", "Sakalauskaitė"), ("Navickas", "Navickienė"), ("Žemaitis", "Žemaitytė"),
    ("Šimkus", "Šimkutė"), ("Vaitkus", "Vaitkienė"), ("Mockus", "Mockutė"), ("Rimkus", "Rimkienė"),
    ("Černiauskas", "Černiauskienė"), ("Lukoševičius", "Lukoševičienė"), ("Ramanauskas", "Ramanauskaitė"),
    ("Matulevičius", "Matulevičienė"), ("Dambrauskas", "Dambrauskienė"), ("Šaulys", "Šaulienė"),
    ("Petraitis", "Petraitienė"), ("Kairys", "Kairytė"), ("Ąžuolas", "Ąžuolienė"),
]
MEN = ["Jonas", "Petras", "Antanas", "Tomas", "Mindaugas", "Darius", "Žygimantas", "Arūnas", "Vytautas",
       "Gediminas", "Rimantas", "Saulius", "Kęstutis", "Andrius", "Linas", "Marius", "Šarūnas", "Algirdas"]
WOMEN = ["Ona", "Gražina", "Rūta", "Aušra", "Jūratė", "Eglė", "Giedrė", "Dalia", "Birutė", "Laima",
         "Ieva", "Kotryna", "Vaida", "Rasa", "Živilė", "Indrė", "Agnė", "Austėja"]

COMPANY_FORMS = ["UAB", "UAB", "UAB", "AB", "MB", "VšĮ"]
COMPANY_STEMS = [
    "Šiaurės žiedas", "Medžio namai", "Baltijos logistika", "Žalioji energija", "Vilniaus vandenys",
    "Kauno grūdai", "Ąžuolynas", "Pajūrio žuvis", "Gintarinė krantinė", "Nemuno statyba",
    "Dzūkijos pienas", "Aukštaitijos miškai", "Šilumos tinklai", "Elektros tinklai",
    "Telekomunikacijos ir ryšiai", "Švarus miestas", "Senoji kepykla", "Ūkio prekės", "Žemės darbai",
    "Trakų ežerai", "Rūtų sodas", "Lino audiniai", "Skaitmeniniai sprendimai", "Kelių priežiūra",
    "Biuro nuoma", "Vaikų svajonės", "Sveikatos centras", "Šviesos technika", "Jūrų krovinių terminalas",
]
# How a company's name is written: plain, in straight quotes, or in Lithuanian quotes.
COMPANY_NAME_FORMS = ["{form} {stem}", '{form} "{stem}"', "{form} „{stem}“"]

MONTHS = ["sausio", "vasario", "kovo", "balandžio", "gegužės", "birželio", "liepos", "rugpjūčio",
          "rugsėjo", "spalio", "lapkričio", "gruodžio"]
PURPOSES = [
    "Sąskaita faktūra Nr. SF-{n} už {m} mėn. suteiktas paslaugas",
    "Darbo užmokestis už {y} m. {m} mėn., tabelio Nr. {n}",
    "Nuomos mokestis už {m} mėnesį pagal sutartį Nr. {n}",
    "Komunaliniai mokesčiai už šildymą ir vandenį, sąskaita Nr. {n}",
    "Už prekes pagal užsakymą Nr. {n} ir PVM sąskaitą faktūrą",
    "Avansinis mokėjimas pagal statybos rangos sutartį Nr. {n}/{y}",
    "Payment for consulting services rendered in {y}, invoice {n}",
    "Parama vaikų vasaros stovyklai, {y} m. {m} mėn.",
    "Mokestis už mokslą, {y} m. {m} mėn., sutartis Nr. {n}",
    "Draudimo įmoka pagal transporto priemonės polisą Nr. {n}",
    "Grąžinama permoka pagal {m} mėn. prašymą Nr. {n}",
    "Paskolos grąžinimas pagal sutartį Nr. {n}, {m} mėn. įmoka",
]
# Document-number series, one per debtor.
SERIES = ["MP-2026-", "SF-2026/", "PAV", "2026-", "MOK/", "DOK", "ISM-"]

# Shares of the lines that carry the optional parts.
SHARE_CUSTOMER_ID = 0.06
SHARE_ULTIMATE_DEBTOR = 0.02
SHARE_ULTIMATE_CREDITOR = 0.02
SHARE_REFERENCE = 0.10
SHARE_EMPTY_CURRENCY = 0.25

DEBTORS = 24
CREDITORS = 3000


def iban(bank, account):
    """LT, two check digits (ISO 7064 mod 97-10), the bank code and the account."""
    check = 98 - int(bank + account + "212900") % 97  # L = 21, T = 29
    return "LT%02d%s%s" % (check, bank, account)


def creditor_reference(body):
    """RF, two check digits and the body, as ISO 11649 writes a creditor reference."""
    digits = "".join(str(int(c, 36)) for c in body + "RF00")
    return "RF%02d%s" % (98 - int(digits) % 97, body)


def mod11_check_digit(digits):
    """The check digit of a personal code (10 digits given) or a company code
    (8 digits given): weights 1 2 3 ... then, on a remainder of 10, 3 4 5 ...;
    a second 10 gives 0."""
    for first in (1, 3):
        remainder = sum(int(d) * ((first + i - 1) % 9 + 1) for i, d in enumerate(digits)) % 11
        if remainder != 10:
            return str(remainder)
    return "0"


class Draw:
    """Choices made from one random.random() stream."""

    def __init__(self, seed):
        self.next = random.Random(seed).random

    def below(self, n):
        return int(self.next() * n)

    def pick(self, items):
        return items[int(self.next() * len(items))]

    def chance(self, share):
        return self.next() < share

    def digits(self, count):
        return "%0*d" % (count, int(self.next() * 10 ** count))


def person(draw):
    """A name and a valid personal code of a person born 1940..2005."""
    woman = draw.chance(0.5)
    surname = draw.pick(SURNAMES)[1 if woman else 0]
    name = draw.pick(WOMEN if woman else MEN) + " " + surname
    year = 1940 + draw.below(66)
    month, day = 1 + draw.below(12), 1 + draw.below(28)
    century = (3 if year < 2000 else 5) + (1 if woman else 0)
    head = "%d%02d%02d%02d%s" % (century, year % 100, month, day, draw.digits(3))
    return name, head + mod11_check_digit(head)


def company(draw):
    """A name and a valid nine-digit company code."""
    name = draw.pick(COMPANY_NAME_FORMS).format(form=draw.pick(COMPANY_FORMS), stem=draw.pick(COMPANY_STEMS))
    head = draw.pick(["1", "30"])
    head += draw.digits(8 - len(head))
    return name, head + mod11_check_digit(head)


# The banks of the debtors: SEB refuses the 2009 message (pain.001.001.03)
# since 2026-11-15, so its customers' files would not be files the bank takes.
DEBTOR_BANKS = [bank for bank in BANKS if bank[0] != "70440"]


def party(draw, share_people, banks=BANKS):
    """(name, code, IBAN, BIC) of an account holder at one of `banks`."""
    name, code = person(draw) if draw.chance(share_people) else company(draw)
    bank, bic = draw.pick(banks)
    if draw.chance(0.25):
        bic += "XXX"
    return name, code, iban(bank, draw.digits(11)), bic


def business_days(year, month, count):
    """The first `count` working days (Monday to Friday) from the first of the month."""
    day, days = datetime.date(year, month, 1), []
    while len(days) < count:
        if day.weekday() < 5:
            days.append(day.strftime("%Y%m%d"))
        day += datetime.timedelta(days=1)
    return days


def payments(n, one_payer=False):
    """Yields n payment lines, each a list of 25 field texts."""
    draw = Draw(SEED)
    debtors = [party(draw, 0.3, DEBTOR_BANKS) + (SERIES[i % len(SERIES)],) for i in range(DEBTORS)]
    creditors = [party(draw, 0.55) for _ in range(CREDITORS)]
    dates = business_days(2026, 6, 40)
    for i in range(n):
        d_name, d_code, d_iban, d_bic, series = draw.pick(debtors)
        c_name, c_code, c_iban, _ = draw.pick(creditors)
        fields = [""] * 25
        fields[0] = "%s%06d" % (series, i + 1)
        fields[2] = draw.pick(dates)
        fields[4], fields[5], fields[6], fields[7] = d_iban, d_name, d_code, d_bic
        if draw.chance(SHARE_CUSTOMER_ID):
            fields[8] = "KL-" + draw.digits(6)
        if draw.chance(SHARE_ULTIMATE_DEBTOR):
            fields[10], fields[11] = person(draw) if draw.chance(0.5) else company(draw)
        fields[12], fields[13], fields[14] = c_iban, c_name, c_code
        if draw.chance(SHARE_ULTIMATE_CREDITOR):
            fields[18], fields[19] = company(draw)
        # From 1.00 to 50,000.00 EUR, evenly spread on a log scale, as real payments are.
        fields[20] = str(int(math.exp(math.log(100) + draw.next() * math.log(50000))))
        fields[21] = "" if draw.chance(SHARE_EMPTY_CURRENCY) else "EUR"
        if draw.chance(SHARE_REFERENCE):
            fields[22] = creditor_reference(draw.digits(6 + draw.below(10)))
        else:
            fields[23] = draw.pick(PURPOSES).format(n=draw.digits(4 + draw.below(4)), y=2026,
                                                     m=draw.pick(MONTHS))
        if one_payer:
            # After every draw, so that the other fields are those of the usual file.
            fields[2] = dates[0]
            fields[4], fields[5], fields[6], fields[7] = debtors[0][2], debtors[0][0], debtors[0][1], debtors[0][3]
            fields[8] = fields[10] = fields[11] = ""
        yield fields


def write_payment_file(n, path, one_payer=False):
    with open(path, "wb") as out:
        chunk = []
        for fields in payments(n, one_payer):
            chunk.append("\t".join(fields))
            if len(chunk) == 10000:
                out.write(("\r\n".join(chunk) + "\r\n").encode("cp1257"))
                chunk = []
        if chunk:
            out.write(("\r\n".join(chunk) + "\r\n").encode("cp1257"))


def main(argv):
    one_payer = len(argv) > 1 and argv[1] == "--one-payer"
    if one_payer:
        argv = argv[:1] + argv[2:]
    if len(argv) != 3 or not argv[1].isdigit() or int(argv[1]) < 1:
        print("usage: make_payments.py [--one-payer] N OUT.mokesis", file=sys.stderr)
        return 2
    write_payment_file(int(argv[1]), argv[2], one_payer)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
