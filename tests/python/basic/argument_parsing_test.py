"""Arguments are bound and converted before the core is called, with the module's own messages."""

import fractions

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import AmountUnit, IoOption, PressureUnit, Quantity, VolumeUnit


class Text(str):
    pass


class Unit:
    def __int__(self):
        return 7


L = IoOption.LIST
NUL = "Argument '%s' has incorrect type (expected str without NUL characters, got str with a NUL at position %d)"

REFUSED = [
    # (call, exception, message)
    pytest.param(lambda: qvb.tqgio(), TypeError, "tqgio() takes exactly 1 positional argument (0 given)", id="missing"),
    pytest.param(
        lambda: qvb.tqgio(L, 1), TypeError, "tqgio() takes exactly 1 positional argument (2 given)", id="surplus"
    ),
    pytest.param(
        lambda: qvb.tqcio(L), TypeError, "tqcio() takes exactly 2 positional arguments (1 given)", id="one-of-two"
    ),
    pytest.param(
        lambda: qvb.tqcio(ival=6),
        TypeError,
        "tqcio() takes exactly 2 positional arguments (0 given)",
        id="first-missing",
    ),
    pytest.param(
        lambda: qvb.tqcio(L, 6, unit=3),
        TypeError,
        "tqcio() got an unexpected keyword argument 'unit'",
        id="unknown-keyword",
    ),
    pytest.param(
        lambda: qvb.tqcio(L, 6, option=L),
        TypeError,
        "tqcio() got multiple values for keyword argument 'option'",
        id="twice",
    ),
    pytest.param(
        lambda: qvb.enable_logging("a", 10, 3),
        TypeError,
        "enable_logging() takes at most 2 positional arguments (3 given)",
        id="at-most",
    ),
    pytest.param(lambda: qvb.tqcio(L, "6"), TypeError, "an integer is required", id="int-from-text"),
    pytest.param(lambda: qvb.tqcio(L, None), TypeError, "an integer is required", id="int-from-none"),
    pytest.param(lambda: qvb.tqclos(2**31), OverflowError, "value too large to convert to int", id="int-above"),
    pytest.param(lambda: qvb.tqclos(-(2**31) - 1), OverflowError, "value too large to convert to int", id="int-below"),
    pytest.param(
        lambda: qvb.tqwstr(L, b"x"),
        TypeError,
        "Argument 'text' has incorrect type (expected str, got bytes)",
        id="str-bytes",
    ),
    pytest.param(
        lambda: qvb.tqwstr(L, Text("x")),
        TypeError,
        "Argument 'text' has incorrect type (expected str, got Text)",
        id="str-subclass",
    ),
    pytest.param(
        lambda: qvb.tqwstr("LIST", 5),
        TypeError,
        "Argument 'text' has incorrect type (expected str, got int)",
        id="types-before-option",
    ),
    pytest.param(
        lambda: qvb.tqwstr(L, None),
        TypeError,
        "Argument 'text' has incorrect type (expected str, got NoneType)",
        id="str-none",
    ),
    pytest.param(
        lambda: qvb.tqinsc(None),
        TypeError,
        "Argument 'name' has incorrect type (expected str, got NoneType)",
        id="name-none",
    ),
    pytest.param(
        lambda: qvb.tqcnsc(0, None),
        TypeError,
        "Argument 'name' has incorrect type (expected str, got NoneType)",
        id="new-name-none",
    ),
    # A NUL would end the text early in the core: the part after it would be dropped unseen.
    pytest.param(lambda: qvb.tqwstr(L, "ab\0cd"), TypeError, NUL % ("text", 2), id="str-nul"),
    pytest.param(lambda: qvb.tqinsc("O\0"), TypeError, NUL % ("name", 1), id="name-nul"),
    pytest.param(lambda: qvb.tqinpc("\0CO", 0), TypeError, NUL % ("name", 0), id="name-nul-first"),
    pytest.param(lambda: qvb.tqcnsc(0, "Ox\0junk"), TypeError, NUL % ("name", 2), id="new-name-nul"),
    pytest.param(lambda: qvb.tqopna("good.dat\0junk", 10), TypeError, NUL % ("file_path", 8), id="path-nul"),
    pytest.param(lambda: qvb.tqopen("list.txt\0", 30), TypeError, NUL % ("file_path", 8), id="path-nul-last"),
    pytest.param(lambda: qvb.tqgio("LIST"), TypeError, "Invalid option type. IoOption expected.", id="option-text"),
    pytest.param(
        lambda: qvb.tqcio(Quantity.Pressure, 6),
        TypeError,
        "Invalid option type. IoOption expected.",
        id="option-other-enum",
    ),
    pytest.param(lambda: qvb.tqwstr(None, "x"), TypeError, "Invalid option type. IoOption expected.", id="option-none"),
    pytest.param(lambda: qvb.tqgsu(L), TypeError, "Invalid option type. Quantity expected.", id="quantity"),
    pytest.param(
        lambda: qvb.tqcsu("Pressure", PressureUnit.bar),
        TypeError,
        "Invalid option type. Quantity expected.",
        id="quantity-text",
    ),
    pytest.param(
        lambda: qvb.tqcsu(Quantity.Pressure, VolumeUnit.dm3),
        TypeError,
        "Invalid unit type. PressureUnit expected",
        id="pressure-unit",
    ),
    pytest.param(
        lambda: qvb.tqcsu(Quantity.Volume, "dm3"), TypeError, "Invalid unit type. VolumeUnit expected", id="volume-unit"
    ),
    pytest.param(
        lambda: qvb.tqcsu(Quantity.Temperature, PressureUnit.bar),
        TypeError,
        "Invalid unit type. TemperatureUnit expected",
        id="temperature-unit",
    ),
    pytest.param(
        lambda: qvb.tqcsu(Quantity.Energy, AmountUnit.mol),
        TypeError,
        "Invalid unit type. EnergyUnit expected",
        id="energy-unit",
    ),
    pytest.param(
        lambda: qvb.tqcsu(Quantity.Amount, None), TypeError, "Invalid unit type. AmountUnit expected", id="amount-unit"
    ),
    pytest.param(
        lambda: qvb.capture_qv_stdout(),
        TypeError,
        "capture_qv_stdout() takes exactly 1 positional argument (0 given)",
        id="decorator",
    ),
]


@pytest.mark.parametrize("call, exception, message", REFUSED)
def test_refused_arguments_raise_before_the_core_is_called(tmp_path, call, exception, message):
    log = tmp_path / "refused.log"
    qvb.enable_logging(str(log))
    with pytest.raises(exception) as raised:
        call()
    qvb.disable_logging()
    assert str(raised.value) == message
    assert log.read_text(encoding="utf-8") == ""


def test_a_wrapper_without_parameters_refuses_any_argument():
    # The interpreter's own message; it may qualify the name with the module.
    with pytest.raises(TypeError, match=r"tqini\(\) takes no arguments \(1 given\)$"):
        qvb.tqini(1)
    with pytest.raises(TypeError, match=r"tqvers\(\) takes no keyword arguments$"):
        qvb.tqvers(x=1)


def test_non_ascii_text_is_refused_before_the_core_is_called(tmp_path):
    log = tmp_path / "refused.log"
    qvb.enable_logging(str(log))
    with pytest.raises(UnicodeEncodeError):
        qvb.tqwstr(L, "Gibbs \u00e9nergie")
    with pytest.raises(UnicodeEncodeError):
        qvb.tqopen("r\u00e9sultat.txt", 30)
    qvb.disable_logging()
    assert log.read_text(encoding="utf-8") == ""


@pytest.mark.parametrize(
    "value, sent",
    [
        pytest.param(7, 7, id="int"),
        pytest.param(True, 1, id="bool"),
        pytest.param(7.9, 7, id="float-truncated"),
        pytest.param(-7.9, -7, id="negative-float-toward-zero"),
        pytest.param(fractions.Fraction(15, 2), 7, id="fraction"),
        pytest.param(Unit(), 7, id="__int__"),
        pytest.param(2**31 - 1, 2**31 - 1, id="int-max"),
        pytest.param(-(2**31), -(2**31), id="int-min"),
    ],
)
def test_int_parameters_accept_what_converts_through_int(value, sent):
    qvb.tqcio(IoOption.PLOT, value)
    assert qvb.tqgio(IoOption.PLOT) == sent


def test_parameters_can_be_given_by_keyword():
    qvb.tqcio(ival=8, option=IoOption.PLOT)
    assert qvb.tqgio(option=IoOption.PLOT) == 8
    qvb.tqcsu(unit=PressureUnit.atm, option=Quantity.Pressure)
    assert qvb.tqgsu(option=Quantity.Pressure) is PressureUnit.atm


def test_signatures_head_the_documentation():
    assert qvb.tqcio.__doc__.splitlines()[0] == "tqcio(option, int ival)"
    assert qvb.tqwstr.__doc__.splitlines()[0] == "tqwstr(option, str text)"
    assert qvb.enable_logging.__doc__.splitlines()[0] == "enable_logging(filename='calls.log', level=logging.DEBUG)"
    assert qvb.disable_logging.__doc__.splitlines()[0] == "disable_logging()"
