"""examples/salt_phase_diagram.py against the closed forms of an ideal liquid over pure solids."""

import pytest
from salt_closed_forms import eutectic, saturated_fraction, section_boundaries


def test_section_has_the_eutectic_and_liquidus_of_every_composition(example):
    module = example("salt_phase_diagram")
    module.load()
    rows = module.section()
    assert [x for x, _ in rows] == module.X_NAF
    for x, temperatures in rows:
        assert temperatures == pytest.approx(section_boundaries(x), abs=0.01), x


def test_isotherm_meets_both_liquidus_lines(example):
    module = example("salt_phase_diagram")
    module.load()
    T = module.T_ISOTHERM
    expected = [(1.0 - saturated_fraction("LiF", T), "LiF(s)"), (saturated_fraction("NaF", T), "NaF(s)")]
    found = module.isotherm()
    assert [solid for _, solid in found] == [solid for _, solid in expected]
    assert [x for x, _ in found] == pytest.approx([x for x, _ in expected], abs=1e-5)


def test_main_prints_the_section_and_the_isotherm(example, capsys):
    module = example("salt_phase_diagram")
    module.main()
    out = capsys.readouterr().out
    T_e, _ = eutectic()
    row = "    0.70   %8.2f  %8.2f" % tuple(section_boundaries(0.7))
    assert row in out
    assert "    0.00   %8.2f\n" % section_boundaries(0.0)[0] in out
    assert "%.2f" % T_e in out
    assert "x(NaF) in the liquid = %.5f  (liquid saturated with NaF(s))" % saturated_fraction("NaF", 1050.0) in out
