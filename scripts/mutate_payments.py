#!/usr/bin/env python3
"""Payment files with faults, for comparing two builds of the conversion.

    mutate_payments.py IN.mokesis OUT.mokesis SEED

Copies the lines of IN (Windows-1257, CR LF) and spoils about one line in
six in one of the ways users' files go wrong: a bad IBAN, amount, date,
currency or reference, an empty name, control and undefined bytes, XML's
own characters, long texts, the same payment again, a line that lost its
last fields, two lines run together, a debtor at a bank that refuses a
format. The same SEED always gives the same bytes (standard library only).
"""
import random
import sys


def field_setter(index, value):
    def mutate(fields, rng, earlier):
        fields[index - 1] = value
        return fields
    return mutate


def spoil_iban(fields, rng, earlier):
    iban = fields[12]
    fields[12] = iban[:2] + ("00" if rng.random() < 0.5 else "99") + iban[4:]
    return fields


def lower_iban(fields, rng, earlier):
    fields[4] = fields[4].lower()
    return fields


def xml_characters(fields, rng, earlier):
    fields[13] = fields[13] + ' & <Co> "A" \'B\''
    fields[23] = "<" + fields[23] + ">&amp;"
    return fields


def control_bytes(fields, rng, earlier):
    fields[5] = fields[5] + "\x01\x81"
    fields[23] = fields[23] + "\x7f\x9c"
    return fields


def long_texts(fields, rng, earlier):
    fields[13] = "Ž" * 90
    fields[23] = "Mokėjimas " * 30
    fields[0] = "ID-" + "9" * 50
    return fields


def again(fields, rng, earlier):
    return list(earlier[rng.randrange(len(earlier))]) if earlier else fields


def lost_fields(fields, rng, earlier):
    return fields[: rng.choice([20, 22, 24])]


def merged(fields, rng, earlier):
    other = earlier[rng.randrange(len(earlier))] if earlier else fields
    return fields + ["\r".join(["", other[0]])] + other[1:]


MUTATIONS = [
    spoil_iban,
    lower_iban,
    field_setter(21, "0"),
    field_setter(21, "12.5"),
    field_setter(21, "99999999999999999"),
    field_setter(21, "-300"),
    field_setter(21, " 4500 "),
    field_setter(22, "USD"),
    field_setter(22, "eur"),
    field_setter(3, "20261345"),
    field_setter(3, ""),
    field_setter(6, ""),
    field_setter(14, "   "),
    field_setter(23, "RF00123"),
    field_setter(23, "rf18539007547034"),
    field_setter(23, "RFQ-123"),
    field_setter(24, ""),
    field_setter(5, "LT127044060000000000"),  # SEB
    field_setter(5, "LT603500010000000000"),  # Paysera
    field_setter(8, "NOTABIC"),
    field_setter(7, "12345"),
    xml_characters,
    control_bytes,
    long_texts,
    again,
    again,
    lost_fields,
    merged,
]


def main():
    source, target, seed = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rng = random.Random(seed)
    lines = open(source, "rb").read().decode("cp1257").split("\r\n")
    out, earlier = [], []
    for line in lines:
        fields = line.split("\t")
        if len(fields) >= 25 and rng.random() < 1 / 6:
            fields = rng.choice(MUTATIONS)(fields, rng, earlier)
        elif len(fields) >= 25:
            earlier.append(fields)
        out.append("\t".join(fields))
    data = "\r\n".join(out).encode("cp1257", errors="replace")
    with open(target, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
