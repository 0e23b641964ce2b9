"""Enumerations, records and error classes shared by the quorvinvesk modules."""
