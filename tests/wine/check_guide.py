#!/usr/bin/env python3
"""check_guide.py GUIDE EXE...: every text the guide quotes as the program's
own („…“) is one the programs really hold, word for word: in Windows-1257
(message boxes), UTF-16 (menus, dialog) or UTF-8 (the console program)."""
import re
import sys


def main():
    guide = open(sys.argv[1], encoding="utf-8-sig").read()
    programs = [open(path, "rb").read() for path in sys.argv[2:]]
    quotes = re.findall(r"„([^“]+)“", guide)
    if not quotes:
        print("the guide quotes no message")
        return 1
    missing = []
    for quote in quotes:
        forms = []
        for encoding in ("cp1257", "utf-16-le", "utf-8"):
            try:
                forms.append(quote.encode(encoding))
            except UnicodeEncodeError:
                pass
        if not any(form in program for form in forms for program in programs):
            missing.append(quote)
    for quote in missing:
        print(f"not in the programs: „{quote}“")
    print(f"{len(quotes) - len(missing)} of {len(quotes)} quoted texts found")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
