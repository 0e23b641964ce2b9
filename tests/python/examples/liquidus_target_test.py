"""examples/liquidus_target.py against the closed forms of an ideal liquid over pure solids."""

import pytest
from salt_closed_forms import eutectic, liquidus

from certificate import assert_certified


def test_formation_targets_find_the_liquidus_and_the_eutectic(example):
    module = example("liquidus_target")
    module.ThermochemicalSystem.load(module.DATA_FILE)
    x_naf = module.MELT["NaF(l)"] / sum(module.MELT.values())
    T = module.formation_temperature("NaF(s)")
    assert isinstance(T, float)
    assert T == pytest.approx(liquidus("NaF", x_naf), abs=0.01)
    # The equilibrium at the liquidus: still all liquid, NaF(s) at activity 1.
    assert_certified([module.MELT["LiF(l)"], module.MELT["NaF(l)"]])
    assert module.formation_temperature("LiF(s)") == pytest.approx(eutectic()[0], abs=0.01)


def test_main_prints_both_temperatures(example, capsys):
    module = example("liquidus_target")
    module.main()
    out = capsys.readouterr().out
    assert "  NaF(s) forms at %.2f K" % liquidus("NaF", 0.7) in out
    assert "  LiF(s) forms at %.2f K" % eutectic()[0] in out
