"""Changes of the units of measure that take effect all together or not at all."""

from . import basic as qvb


def set_units_together(changes):
    """Sets each unit of `changes` (pairs of Quantity and unit) in order. When one is refused, every
    unit is set back to what it was before the exception propagates, so that no unit is left
    changed under caches built for the old ones."""
    before = [(quantity, qvb.tqgsu(quantity)) for quantity, _ in changes]
    try:
        for quantity, unit in changes:
            qvb.tqcsu(quantity, unit)
    except BaseException:
        for quantity, unit in before:
            try:
                qvb.tqcsu(quantity, unit)
            except Exception:
                pass  # a unit the core gave back is one it takes; the first error is the one to see
        raise
