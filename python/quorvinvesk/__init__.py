"""Quorvin: thermochemical equilibrium calculations."""

try:
    from ._version import __version__  # written by the build from the file VERSION
except ImportError:  # a source tree that was never built
    __version__ = "0+unknown"

__all__ = ["__version__"]
