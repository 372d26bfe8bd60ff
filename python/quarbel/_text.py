"""Texts of data files: bytes without a stated encoding, and numbers written as the program writes them."""

import codecs
import math

# This program writes texts as UTF-8; files from Windows installations hold cp1252, where "µ" is the byte
# 0xB5. Bytes that cp1252 leaves undefined keep their Latin-1 character, so no byte is lost.
codecs.register_error("quarbel-latin1", lambda error: (error.object[error.start:error.end].decode("latin-1"), error.end))


def decode_text(raw):
    """A stored text as str: UTF-8 when it is valid UTF-8, cp1252 otherwise."""
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp1252", errors="quarbel-latin1")


def decode_fixed_text(raw):
    """A zero-padded name or unit field: the text up to the first zero byte. A field filled to its width may
    end inside a UTF-8 character ("µm" keeps only the two bytes of "µ" in a unit field); such a cut character
    is dropped rather than read as cp1252."""
    text = raw.split(b"\0", 1)[0]
    try:
        return text.decode("utf-8")
    except UnicodeDecodeError as error:
        if error.reason == "unexpected end of data":
            try:
                return text[: error.start].decode("utf-8")
            except UnicodeDecodeError:
                pass
        return text.decode("cp1252", errors="quarbel-latin1")


def _trim_fraction(digits):
    if "." not in digits:
        return digits + "."
    digits = digits.rstrip("0")
    return digits


def format_general(value, significant_digits):
    """The program's general number format: rounded to significant_digits, trailing zeros dropped, the decimal
    point kept ("1."), and exponent notation with three digits ("1.5e-005") for very small or large values."""
    digits = max(1, significant_digits)
    if not math.isfinite(value):
        return repr(value)
    if value == 0.0:
        value = 0.0
    scientific = "%.*e" % (digits - 1, value)
    mantissa, exponent_text = scientific.split("e")
    exponent = int(exponent_text)
    if exponent < -4 or exponent >= digits:
        return "%se%s%03d" % (_trim_fraction(mantissa), "-" if exponent < 0 else "+", abs(exponent))
    return _trim_fraction("%.*f" % (digits - 1 - exponent, value))
