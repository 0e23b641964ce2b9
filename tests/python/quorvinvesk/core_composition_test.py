"""Compositions read from formulas and dictionaries, as the density estimates use them."""

import pytest

from quorvinvesk.core import Composition


@pytest.mark.parametrize(
    "formula, amounts, atoms",
    [
        ("Fe2O3", {"Fe": 2, "O": 3}, 5),
        ("Ca3(PO4)2", {"Ca": 3, "P": 2, "O": 8}, 13),
        ("CuSO4(H2O)5", {"Cu": 1, "S": 1, "O": 9, "H": 10}, 21),
        ("Al0.5Cr[NO3]1.5", {"Al": 0.5, "Cr": 1, "N": 1.5, "O": 4.5}, 7.5),
        ("FeOFe", {"Fe": 2, "O": 1}, 3),
    ],
)
def test_formulas(formula, amounts, atoms):
    composition = Composition(formula)
    assert composition.to_dict() == amounts
    assert composition.elements == set(amounts)
    assert composition.num_atoms == atoms


def test_dictionary_drops_zero_amounts_and_electrons_are_no_atoms():
    composition = Composition({"Fe": 1, "O": 0, "e(-)": 2})
    assert composition.elements == {"Fe", "e(-)"}
    assert composition.num_atoms == 1
    assert composition.to_dict() is not composition.to_dict()


@pytest.mark.parametrize("formula", ["Fe2O3)", "(FeO", "2Fe", "fe", "Fe-O"])
def test_unreadable_formulas(formula):
    with pytest.raises(ValueError):
        Composition(formula)


# Formulas as chemists write them: adducts with "*", "·" or a dot that cannot be a decimal point,
# decimal subscripts, and a dot that could be either is refused with both readings.
@pytest.mark.parametrize(
    "formula, amounts",
    [
        ("CuSO4*5H2O", {"Cu": 1, "S": 1, "O": 9, "H": 10}),
        ("CuSO4\u00b75H2O", {"Cu": 1, "S": 1, "O": 9, "H": 10}),
        ("CuSO4 * 5 H2O", {"Cu": 1, "S": 1, "O": 9, "H": 10}),
        ("CuSO4.5H2O", {"Cu": 1, "S": 1, "O": 9, "H": 10}),
        ("C2H2O4.2H2O", {"C": 2, "H": 6, "O": 6}),
        ("Na2B4O7.10H2O", {"Na": 2, "B": 4, "O": 17, "H": 20}),
        ("Al2O3.2SiO2", {"Al": 2, "O": 7, "Si": 2}),
        ("Ca(NO3)2.4H2O", {"Ca": 1, "N": 2, "O": 10, "H": 8}),
        ("CaO.SiO2", {"Ca": 1, "O": 3, "Si": 1}),
        ("CuSO4.H2O", {"Cu": 1, "S": 1, "O": 5, "H": 2}),
        ("CaO*2SiO2", {"Ca": 1, "O": 5, "Si": 2}),
        ("CaCl2*2H2O", {"Ca": 1, "Cl": 2, "H": 4, "O": 2}),
        ("Mg0.97Al0.03", {"Mg": 0.97, "Al": 0.03}),
        ("Fe1.5O2", {"Fe": 1.5, "O": 2}),
        ("Li1.5Al0.5Ti1.5(PO4)3", {"Li": 1.5, "Al": 0.5, "Ti": 1.5, "P": 3, "O": 12}),
        ("O3Fe2.5", {"O": 3, "Fe": 2.5}),
        ("(Fe0.5Mg1.5)SiO4", {"Fe": 0.5, "Mg": 1.5, "Si": 1, "O": 4}),
    ],
)
def test_adducts_and_decimal_subscripts(formula, amounts):
    assert Composition(formula).to_dict() == amounts


@pytest.mark.parametrize(
    "formula, decimal, adduct",
    [
        ("CaCl2.2H2O", "Ca 1, Cl 2.2, H 2, O 1", "Ca 1, Cl 2, H 4, O 2"),
        ("Fe2.5O3", "Fe 2.5, O 3", "Fe 2, O 15"),
    ],
)
def test_a_dot_that_could_be_either_is_refused_with_both_readings(formula, decimal, adduct):
    with pytest.raises(ValueError) as refused:
        Composition(formula)
    message = str(refused.value)
    assert repr(formula) in message and decimal in message and adduct in message
    assert "'*'" in message


@pytest.mark.parametrize(
    "formula, message",
    [
        ("H2O.", "adduct without a formula"),
        ("CuSO4*", "adduct without a formula"),
        ("*H2O", "adduct without a formula"),
        ("(CuSO4.5H2O)", "in brackets"),
        ("Cu(SO4.H2O)", "in brackets"),
    ],
)
def test_adducts_that_cannot_be_read_are_refused(formula, message):
    with pytest.raises(ValueError, match=message):
        Composition(formula)
