"""Quorvin: thermochemical equilibrium calculations."""
