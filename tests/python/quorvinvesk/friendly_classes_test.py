"""The static classes of the friendly module: attributes, method signatures and the reaction allow-lists."""

import inspect

import pytest

from quorvinvesk.core import (
    AmountUnit,
    EnergyUnit,
    EquilibriumCalculationResult,
    PressureUnit,
    StreamCalculationResult,
    TemperatureUnit,
    VolumeEstimateSetting,
    VolumeUnit,
)


def _own_methods(cls):
    """The methods written for `cls`: in its body, then in its private mixins."""
    owners = [cls] + [base for base in cls.__bases__ if base.__name__.startswith("_")]
    return [
        name
        for owner in owners
        for name, value in owner.__dict__.items()
        if isinstance(value, (classmethod, staticmethod))
    ]


def test_classes_bases_and_docs(friendly):
    f = friendly
    assert f.AbsoluteEquilibriumCalculationBase.__bases__ == (f.EquilibriumCalculationBase,)
    assert f.EquilibriumCalculation.__bases__ == (f.AbsoluteEquilibriumCalculationBase,)
    assert f.PhaseMapCalculation.__bases__ == (f.AbsoluteEquilibriumCalculationBase,)
    assert f.StreamCalculation.__bases__ == (f.EquilibriumCalculationBase,)
    for cls in (
        f.Info,
        f.Units,
        f.ThermochemicalSystem,
        f.EquilibriumCalculationBase,
        f.AbsoluteEquilibriumCalculationBase,
        f.EquilibriumCalculation,
        f.PhaseMapCalculation,
        f.StreamCalculation,
    ):
        assert cls.__doc__ and cls.__module__ == "quorvinvesk.friendly"


def test_method_counts_and_order(friendly):
    f = friendly
    assert len(_own_methods(f.EquilibriumCalculationBase)) == 125
    assert len(_own_methods(f.ThermochemicalSystem)) == 63
    assert len(_own_methods(f.StreamCalculation)) == 41
    assert _own_methods(f.Units)[:2] == ["set", "use_quorvin_defaults"]
    assert _own_methods(f.Info)[:2] == ["get_copyright_message", "set_density_config"]
    assert _own_methods(f.Info)[-8:-5] == ["_get_config_path", "_read_config", "_write_config"]
    assert list(f.ThermochemicalSystem.__dict__)[2:5] == ["current_file_path", "current_file_md5", "ts"]
    assert f.Units.__dict__["set"].__func__.__qualname__ == "Units.set"


def test_signatures_and_defaults(friendly):
    f = friendly
    assert f.Units.set.__func__.__defaults__ == (
        PressureUnit.atm,
        VolumeUnit.m3,
        TemperatureUnit.C,
        EnergyUnit.kWh,
        AmountUnit.kg,
    )
    parameters = inspect.signature(f.Info.set_density_config).parameters
    assert parameters["new_setting"].kind is inspect.Parameter.KEYWORD_ONLY
    assert f.Info.set_density_config.__func__.__annotations__["new_setting"] == "object"
    assert f.Info.read_density_config.__func__.__annotations__ == {"return": "VolumeEstimateSetting"}
    assert isinstance(f.Info.__dict__["_auto_check_on_import"], staticmethod)
    assert inspect.signature(f.Info._auto_check_on_import).parameters == {}
    with pytest.raises(TypeError):
        f.Info.set_density_config(VolumeEstimateSetting.NEVER)
    create = f.StreamCalculation.create_stream_from_complex_formulas.__func__
    assert create.__defaults__ == (800.0, 1.0, {}) and create.__defaults__[2] is create.__defaults__[2]
    assert f.StreamCalculation.reaction_diathermal.__func__.__defaults__ == (0, 1.0, 800.0, False)
    assert f.StreamCalculation.reaction_adiabatic.__func__.__annotations__["streams"] == "list[StreamState]"
    assert f.EquilibriumCalculationBase.get_result_object.__func__.__defaults__ == (EquilibriumCalculationResult, False)


def test_class_attributes(friendly):
    f = friendly
    assert list(f.Info._CONFIG_DEFAULTS.items()) == [
        ("last_check", 0),
        ("last_result", ""),
        ("cooldown_days", 30),
        ("notify_level", "patch"),
        ("disable_update_check", False),
        ("use_estimate_volume", "IfMissing"),
    ]
    assert f.EquilibriumCalculation.result_type is EquilibriumCalculationResult
    assert f.StreamCalculation.result_type is StreamCalculationResult
    assert f.EquilibriumCalculationBase._to_cm3[VolumeUnit.ft3] == 28316.846592
    assert list(f.EquilibriumCalculationBase._to_cm3) == list(VolumeUnit)[:5]
    assert f.EquilibriumCalculationBase._to_g[AmountUnit.mol] is None
    assert tuple(f.PhaseMapCalculation.IA_range(1, 2, 0.5, 1.5)) == (1, 2, 0.5, 1.5)
    assert f.PhaseMapCalculation.IA_range._fields == ("ph", "pc", "start", "end")
    assert (f.StreamCalculation.streams, f.StreamCalculation.V_ini, f.StreamCalculation.is_calculated) == (
        {},
        0.0,
        False,
    )


def test_allow_lists(friendly):
    f = friendly
    assert len(f.ALLOWED_REACTION_CALC) == 5
    assert f.streams._unwrap_callable(f.StreamCalculation.calculate_eq_T) in f.ALLOWED_REACTION_CALC
    assert f.streams._unwrap_callable(f.EquilibriumCalculation.calculate_eq_T) not in f.ALLOWED_REACTION_CALC
    assert f.streams._unwrap_callable(f.StreamCalculation.set_eq_T) in f.ALLOWED_REACTION_SETTERS
    assert f.streams._unwrap_callable(f.StreamCalculation.set_st) in f.ALLOWED_REACTION_SETTERS
    assert StreamCalculationResult in f.ALLOWED_REACTION_SETTERS
    assert f.streams._unwrap_callable(f.EquilibriumCalculation.set_IA_sc) not in f.ALLOWED_REACTION_SETTERS
    assert f.streams._unwrap_callable(len) is len


def test_update_without_data_leaves_no_record(friendly):
    f = friendly
    f.ThermochemicalSystem.ts = "stale"
    f.ThermochemicalSystem._update()
    assert f.ThermochemicalSystem.ts is None
    assert f.base._caches._scs_cache is None


class TestStoichiometryHelpers:
    @pytest.fixture
    def scs_cache(self, friendly, monkeypatch):
        cache = {"count": 3}
        for index, name in enumerate(["Fe", "O", "e(-)"]):
            cache[index] = cache[name] = {"index": index, "name": name}
        monkeypatch.setattr(friendly.base._caches, "_scs_cache", cache)
        return friendly

    def test_query(self, scs_cache):
        f = scs_cache
        stoich = [2.0, 3.0, 0.0]
        assert f.system._query_stoich_list(stoich) is stoich
        assert f.system._query_stoich_list(stoich, ["O", 0]) == [3.0, 2.0]
        assert f.system._query_stoich_list(stoich, ["O", "O"]) == [3.0, 3.0]
        assert f.system._query_stoich_list(stoich, []) == []
        with pytest.raises(KeyError):
            f.system._query_stoich_list(stoich, ["Fe", "Xx"])

    def test_build_dict(self, scs_cache):
        f = scs_cache
        assert f.system._build_stoich_dict([2.0, 3.0, 0.0]) == {"Fe": 2.0, "O": 3.0, "e(-)": 0.0}
        assert list(f.system._build_stoich_dict([2.0, 3.0, 0.0], ["O", 0])) == ["Fe", "O"]
        with pytest.raises(IndexError):
            f.system._build_stoich_dict([2.0])

    def test_without_cache(self, friendly):
        with pytest.raises(TypeError):
            friendly.system._query_stoich_list([1.0], [0])
        with pytest.raises(TypeError):
            friendly.system._build_stoich_dict([1.0])

    @pytest.mark.parametrize(
        "name, expected",
        [
            ("e(-)", True),
            ("E(+)", True),
            ("ea", True),
            ("e[1]", True),
            ("EA2", False),
            ("E", False),
            ("Fe", False),
            ("", False),
            (None, False),
            (0, False),
        ],
    )
    def test_electrons(self, friendly, name, expected):
        assert friendly.system._is_electron_component(name) is expected


def test_every_public_method_says_what_it_returns(friendly):
    f = friendly
    silent = []
    for cls in (
        f.Info,
        f.Units,
        f.ThermochemicalSystem,
        f.EquilibriumCalculationBase,
        f.AbsoluteEquilibriumCalculationBase,
        f.EquilibriumCalculation,
        f.PhaseMapCalculation,
        f.StreamCalculation,
    ):
        for name in dir(cls):
            method = getattr(cls, name)
            if name.startswith("_") or isinstance(method, type) or not callable(method):
                continue
            if "return" not in (method.__doc__ or "").lower():
                silent.append(cls.__name__ + "." + name)
    assert silent == []
