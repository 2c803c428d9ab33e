#!/usr/bin/python3
"""The benchmark's peer: the same pain.001.001.03 document built with lxml.

    peer_lxml.py N OUT.xml

Takes the N payments that make_payments.py writes for N (the same field
texts, made in memory, not read from a file) and builds the document the way
a user would script it with lxml: one PmtInf block with one transaction per
payment, in the element shape the conversion writes (debtor and creditor
with their identification, PrvtId/NIDN for a personal code, OrgId/COID for
any other, CUST for a customer identifier, ultimate parties when given, a
structured SCOR reference or the purpose as unstructured text), the group
header with the count and the control sum in front. The file is indented by
two spaces, with CR LF line ends and a UTF-8 byte-order mark, as the
conversion writes it.

Prints its phase timings as one JSON object on standard error (seconds):
data (making the field texts), build (the tree), serialise (lxml's
tostring), line_ends (LF to CR LF), write, and total.

Run it with Debian's Python and lxml: /usr/bin/python3, python3-lxml.
"""

import datetime
import json
import os
import re
import sys
import time
from decimal import Decimal

from lxml import etree

# Found next to this file; no bytecode is left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_payments  # noqa: E402

PAIN = "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03"
XSI = "http://www.w3.org/2001/XMLSchema-instance"
BOM = b"\xef\xbb\xbf"

# The schema's BIC form: a GERASBIC-like check alone would let through codes the bank refuses.
BIC_FORM = re.compile(r"[A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?$")


def q(tag):
    return "{%s}%s" % (PAIN, tag)


def is_personal_code(code):
    """Eleven digits whose last is the check digit of the first ten."""
    return len(code) == 11 and code.isdigit() and make_payments.mod11_check_digit(code[:10]) == code[10]


def leaf(parent, tag, text):
    element = etree.SubElement(parent, q(tag))
    element.text = text
    return element


def node(parent, tag):
    return etree.SubElement(parent, q(tag))


def identification(parent, code, customer_id=""):
    """Id/{PrvtId|OrgId}/Othr/{Id, SchmeNm/Cd}: the kind is the code's; the
    identifier and scheme are the customer identifier's when there is one."""
    person = is_personal_code(code)
    other = node(node(node(parent, "Id"), "PrvtId" if person else "OrgId"), "Othr")
    leaf(other, "Id", (customer_id or code)[:35])
    leaf(node(other, "SchmeNm"), "Cd", "CUST" if customer_id else "NIDN" if person else "COID")


def ultimate(parent, tag, name, code):
    party = node(parent, tag)
    leaf(party, "Nm", name[:70])
    if code.strip():
        identification(party, code)


def account(parent, tag, iban):
    leaf(node(node(parent, tag), "Id"), "IBAN", iban)


def amount_text(cents):
    value = int(cents)
    return "%s%d.%02d" % ("-" if value < 0 else "", abs(value) // 100, abs(value) % 100)


def payment_block(parent, fields, block_id):
    """One PmtInf with its transaction; returns the amount text."""
    amount = amount_text(fields[20])
    block = node(parent, "PmtInf")
    leaf(block, "PmtInfId", block_id)
    leaf(block, "PmtMtd", "TRF")
    leaf(block, "NbOfTxs", "1")
    leaf(block, "CtrlSum", amount)
    date = fields[2]
    leaf(block, "ReqdExctnDt", "%s-%s-%s" % (date[0:4], date[4:6], date[6:8]))
    debtor = node(block, "Dbtr")
    leaf(debtor, "Nm", fields[5][:70])
    identification(debtor, fields[6], fields[8].strip())
    account(block, "DbtrAcct", fields[4])
    institution = node(node(block, "DbtrAgt"), "FinInstnId")
    if BIC_FORM.match(fields[7]):
        leaf(institution, "BIC", fields[7])
    else:
        institution.text = ""
    if fields[10].strip():
        ultimate(block, "UltmtDbtr", fields[10], fields[11])

    transaction = node(block, "CdtTrfTxInf")
    payment_id = node(transaction, "PmtId")
    leaf(payment_id, "InstrId", fields[0][:35])
    leaf(payment_id, "EndToEndId", fields[0][:35])
    instructed = leaf(node(transaction, "Amt"), "InstdAmt", amount)
    instructed.set("Ccy", fields[21].strip() or "EUR")
    creditor = node(transaction, "Cdtr")
    leaf(creditor, "Nm", fields[13][:70])
    identification(creditor, fields[14])
    account(transaction, "CdtrAcct", fields[12])
    if fields[18].strip():
        ultimate(transaction, "UltmtCdtr", fields[18], fields[19])
    remittance = node(transaction, "RmtInf")
    if fields[22].strip():
        reference = node(node(remittance, "Strd"), "CdtrRefInf")
        leaf(node(node(reference, "Tp"), "CdOrPrtry"), "Cd", "SCOR")
        leaf(reference, "Ref", fields[22][:35])
    else:
        leaf(remittance, "Ustrd", fields[23][:140] if fields[23].strip() else ".")
    return amount


def build(lines, now):
    root = etree.Element(q("Document"), nsmap={"xsi": XSI, None: PAIN})
    initiation = node(root, "CstmrCdtTrfInitn")
    header = node(initiation, "GrpHdr")
    stamp = now.strftime("%Y%m%d%H%M%S") + "%03d" % (now.microsecond // 1000)
    total = Decimal("0.00")
    for count, fields in enumerate(lines, 1):
        total += Decimal(payment_block(initiation, fields, "%s%05d" % (stamp, count)))
    leaf(header, "MsgId", stamp)
    leaf(header, "CreDtTm", now.strftime("%Y-%m-%dT%H:%M:%S"))
    leaf(header, "NbOfTxs", str(len(lines)))
    leaf(header, "CtrlSum", str(total))
    leaf(header, "InitgPty", "")
    return root


def main(argv):
    if len(argv) != 3 or not argv[1].isdigit() or int(argv[1]) < 1:
        print("usage: peer_lxml.py N OUT.xml", file=sys.stderr)
        return 2
    n, path = int(argv[1]), argv[2]
    phases = {}
    start = mark = time.perf_counter()

    def phase(name):
        nonlocal mark
        now = time.perf_counter()
        phases[name] = round(now - mark, 6)
        mark = now

    lines = list(make_payments.payments(n))
    phase("data")
    root = build(lines, datetime.datetime.now())
    phase("build")
    body = etree.tostring(root, encoding="UTF-8", xml_declaration=False, pretty_print=True)
    phase("serialise")
    text = (b'<?xml version="1.0" encoding="UTF-8"?>\n' + body).replace(b"\n", b"\r\n")
    phase("line_ends")
    with open(path, "wb") as out:
        out.write(BOM)
        out.write(text)
    phase("write")
    phases["total"] = round(time.perf_counter() - start, 6)
    print(json.dumps({"payments": n, "bytes": len(BOM) + len(text), "seconds": phases}), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
