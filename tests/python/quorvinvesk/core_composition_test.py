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
