/* Quorvin core: the exported TQ routines.
 *
 * Every argument is passed by pointer; a character argument is followed by its length as a
 * 64-bit integer passed by value; the status INFO (0 or an error number) is always last.
 * Indexes are one-based. A text result fills exactly the length the caller passes, blank-padded
 * or cut; TQERR alone fills three such fields. A real or integer result is one value unless its
 * routine says otherwise; the routines that write more say how many. */
#ifndef QUORVIN_TQ_H
#define QUORVIN_TQ_H

#include <stdint.h>

#include <quorvin/version.h>

#if defined(QV_BUILDING_CORE)
#define QV_API __attribute__((visibility("default")))
#else
#define QV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Initialisation, version, banner and messages */
QV_API void TQINI(int32_t* INFO);
QV_API void TQVERS(int32_t* VERSION, int32_t* INFO);
QV_API void TQCPRT(int32_t* INFO);
/* MESS: three fields of MESS_len characters side by side, 3 x MESS_len bytes in all; each gets
 * one blank and a line of the last message (77 characters), blank-padded or cut. */
QV_API void TQERR(char* MESS, int64_t MESS_len, int32_t* INFO);

/* I/O units and files */
QV_API void TQOPEN(const char* FILENAME, int64_t FILENAME_len, const int32_t* UNIT, int32_t* INFO);
QV_API void TQOPNA(const char* FILENAME, int64_t FILENAME_len, const int32_t* UNIT, int32_t* INFO);
QV_API void TQOPNB(const char* FILENAME, int64_t FILENAME_len, const int32_t* UNIT, int32_t* INFO);
QV_API void TQCLOS(const int32_t* UNIT, int32_t* INFO);
QV_API void TQWSTR(const char* OPTION, int64_t OPTION_len, const char* TEXT, int64_t TEXT_len,
                   int32_t* INFO);
QV_API void TQGIO(const char* OPTION, int64_t OPTION_len, int32_t* VALUE, int32_t* INFO);
QV_API void TQCIO(const char* OPTION, int64_t OPTION_len, const int32_t* VALUE, int32_t* INFO);

/* Units of measure */
QV_API void TQGSU(const char* OPTION, int64_t OPTION_len, char* UNIT, int64_t UNIT_len, int32_t* INFO);
QV_API void TQCSU(const char* OPTION, int64_t OPTION_len, const char* UNIT, int64_t UNIT_len,
                  int32_t* INFO);

/* Capacities and usage */
QV_API void TQSIZE(int32_t* NA, int32_t* NB, int32_t* NC, int32_t* ND, int32_t* NE, int32_t* NF,
                   int32_t* NG, int32_t* NH, int32_t* NI, int32_t* NJ, int32_t* NK, int32_t* INFO);
QV_API void TQUSED(int32_t* NA, int32_t* NB, int32_t* NC, int32_t* ND, int32_t* NE, int32_t* NF,
                   int32_t* NG, int32_t* NH, int32_t* NI, int32_t* NJ, int32_t* NK, int32_t* INFO);
QV_API void TQNSIZ(int32_t* NA, int32_t* NB, int32_t* NC, int32_t* ND, int32_t* NE, int32_t* NF,
                   int32_t* NG, int32_t* NH, int32_t* NI, int32_t* NJ, int32_t* NK, int32_t* NL,
                   int32_t* NM, int32_t* NN, int32_t* INFO);
QV_API void TQNUSE(int32_t* NA, int32_t* NB, int32_t* NC, int32_t* ND, int32_t* NE, int32_t* NF,
                   int32_t* NG, int32_t* NH, int32_t* NI, int32_t* NJ, int32_t* NK, int32_t* NL,
                   int32_t* NM, int32_t* NN, int32_t* INFO);


/* Data-files */
QV_API void TQRFIL(int32_t* INFO);
QV_API void TQRBIN(int32_t* INFO);
/* Writes the data now held as an ASCII data-file (ASCII data only; through unit 11). An existing
   file is replaced only once the whole new file is written and synced: the data go to a new file in
   the same folder, renamed over the old one, so a failed write (109) leaves the old file as it was.
   A symbolic link is followed: the file it points to is replaced, the link kept. An existing target
   that is not a regular file (a device, a FIFO) is written in place and never replaced. */
QV_API void TQWASC(const char* FILE, int64_t FILE_len, int32_t* INFO);

/* System components */
QV_API void TQINSC(const char* NAME, int64_t NAME_len, int32_t* INDEXC, int32_t* INFO);
QV_API void TQGNSC(const int32_t* INDEXC, char* NAME, int64_t NAME_len, int32_t* INFO);
QV_API void TQCNSC(const int32_t* INDEXC, const char* NAME, int64_t NAME_len, int32_t* INFO);
QV_API void TQNOSC(int32_t* NUMBER, int32_t* INFO);
/* STOICHIOMETRY: one value per system component (TQNOSC); MASS: one value. */
QV_API void TQSTSC(const int32_t* INDEXC, double* STOICHIOMETRY, double* MASS, int32_t* INFO);
/* NAMES: one name per system component (TQNOSC), each NAMES_len characters, one after the other. */
QV_API void TQCSC(const char* NAMES, int64_t NAMES_len, int32_t* INFO);

/* Phases and phase constituents */
QV_API void TQMODL(const int32_t* INDEXP, char* MODEL, int64_t MODEL_len, int32_t* INFO);
QV_API void TQINP(const char* NAME, int64_t NAME_len, int32_t* INDEXP, int32_t* INFO);
QV_API void TQGNP(const int32_t* INDEXP, char* NAME, int64_t NAME_len, int32_t* INFO);
QV_API void TQNOP(int32_t* NUMBER, int32_t* INFO);
QV_API void TQINPC(const char* NAME, int64_t NAME_len, const int32_t* INDEXP, int32_t* INDEXC,
                   int32_t* INFO);
QV_API void TQGNPC(const int32_t* INDEXP, const int32_t* INDEXC, char* NAME, int64_t NAME_len,
                   int32_t* INFO);
QV_API void TQPCIS(const int32_t* INDEXP, const int32_t* INDEXC, int32_t* PERMITTED, int32_t* INFO);
QV_API void TQNOPC(const int32_t* INDEXP, int32_t* NUMBER, int32_t* INFO);
/* STOICHIOMETRY: one value per system component (TQNOSC); MASS: one value. */
QV_API void TQSTPC(const int32_t* INDEXP, const int32_t* INDEXC, double* STOICHIOMETRY, double* MASS,
                   int32_t* INFO);
QV_API void TQCHAR(const int32_t* INDEXP, const int32_t* INDEXC, double* CHARGE, int32_t* INFO);

/* Thermodynamic data of phase constituents, in the units of the data-file. VALV: up to 16
 * values (NVALV says how many). TQCDAT changes one value, chosen by INDEX1 (the item) to INDEX4. */
QV_API void TQGDAT(const int32_t* INDEXP, const int32_t* INDEXC, const char* OPTION, int64_t OPTION_len,
                   const int32_t* INDEXR, int32_t* NVALV, double* VALV, int32_t* INFO);
QV_API void TQCDAT(const int32_t* INDEX1, const int32_t* INDEX2, const int32_t* INDEX3, const int32_t* INDEX4,
                   const int32_t* INDEXP, const double* VAL, int32_t* INFO);

/* Named functions. CHRFCT: NFUNC fields of CHRFCT_len characters side by side, LGTFCT one length
 * per field (TQLFCT; at most 50 functions). VALV of TQGFCT: up to 16 values. */
QV_API void TQNFCT(int32_t* NFUNC, int32_t* INFO);
QV_API void TQLFCT(int32_t* NFUNC, char* CHRFCT, int64_t CHRFCT_len, int32_t* LGTFCT, int32_t* INFO);
QV_API void TQIFCT(const int32_t* INDEXF, char* NAME, int64_t NAME_len, int32_t* LGTFCT, int32_t* INFO);
QV_API void TQEFCT(const int32_t* INDEXF, int32_t* NOEXPR, int32_t* INFO);
QV_API void TQGFCT(const int32_t* INDEXF, const int32_t* INDEXC, const char* OPTION, int64_t OPTION_len,
                   const int32_t* INDEXR, int32_t* NVALV, double* VALV, int32_t* INFO);
QV_API void TQCFCT(const int32_t* INDEXF, const int32_t* INDEXC, const char* OPTION, int64_t OPTION_len,
                   const int32_t* INDEXR, const int32_t* INDEXX, const double* VAL, int32_t* INFO);

/* Function sums of a mixture constituent. VALS: up to 3 pre-factors; CHRFCT: as many fields of
 * CHRFCT_len characters side by side. */
QV_API void TQGSUM(const int32_t* INDEXP, const int32_t* INDEXC, const char* OPTION, int64_t OPTION_len,
                   int32_t* NOVALS, double* VALS, char* CHRFCT, int64_t CHRFCT_len, int32_t* INFO);
QV_API void TQCSUM(const int32_t* INDEXP, const int32_t* INDEXC, const char* OPTION, int64_t OPTION_len,
                   const int32_t* NVAL, const double* VAL, int32_t* INFO);

/* Conditions
 * TQSETC "VT" gives the total volume (the pressure becomes 1 bar until the calculation finds the
 * one that fills it). Where the volume is met by a whole range of pressures, as with condensed
 * phases only whose volume does not change with pressure (or that have no volume data), the
 * calculation reports the state in which a trace of gas fills the rest of the given volume: at
 * the pressure that gas has over the condensed phases, their vapour or decomposition pressure
 * (often 1e-15 bar or far below), with the amount of gas P V / (R T). A volume the condensed
 * phases fill by themselves (within 1e-7 of it) is reported at the first pressure the search
 * finds it at, without gas. The condensed phases are those of any pressure in the range; their
 * volumes below 0.01 bar are those at 0.01 bar. Where no state has the volume within the
 * pressure limits of the search, the calculation fails with a numbered error instead. */
QV_API void TQSETC(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                   const double* VAL, int32_t* NUMCON, int32_t* INFO);
QV_API void TQREMC(const int32_t* NUMCON, int32_t* INFO);

/* Streams. VALS: temperature and pressure of the stream. */
QV_API void TQSTTP(const char* IDENTS, int64_t IDENTS_len, const double* VALS, int32_t* INFO);
QV_API void TQSTCA(const char* IDENTS, int64_t IDENTS_len, const int32_t* INDEXP, const int32_t* INDEXC,
                   const double* VAL, int32_t* INFO);
QV_API void TQSTEC(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const double* VAL, int32_t* INFO);
QV_API void TQSTXP(const char* IDENTS, int64_t IDENTS_len, const char* OPTION, int64_t OPTION_len, double* VAL,
                   int32_t* INFO);
QV_API void TQSTRM(const char* IDENTS, int64_t IDENTS_len, int32_t* INFO);

/* Configuration, target limits and saved results */
QV_API void TQCONF(const char* OPTION, int64_t OPTION_len, const int32_t* IVALA, const int32_t* IVALB,
                   const int32_t* IVALC, int32_t* INFO);
QV_API void TQCLIM(const char* OPTION, int64_t OPTION_len, const double* VAL, int32_t* INFO);
QV_API void TQYSAV(const char* NAME, int64_t NAME_len, int32_t* INFO);
QV_API void TQYGET(const char* NAME, int64_t NAME_len, int32_t* INFO);

/* Sublattices */
QV_API void TQNOSL(const int32_t* INDEXP, int32_t* NUMBER, int32_t* INFO);
QV_API void TQNOLC(const int32_t* INDEXP, const int32_t* INDEXL, int32_t* NUMBER, int32_t* INFO);
QV_API void TQGNLC(const int32_t* INDEXP, const int32_t* INDEXL, const int32_t* INDEXS, char* NAME, int64_t NAME_len,
                   int32_t* INFO);
QV_API void TQINLC(const char* NAME, int64_t NAME_len, int32_t* INDEXP, const int32_t* INDEXL, int32_t* INDEXS,
                   int32_t* INFO);

/* Phase and constituent statuses */
QV_API void TQGSP(const int32_t* INDEXP, char* STATUS, int64_t STATUS_len, int32_t* INFO);
QV_API void TQCSP(const int32_t* INDEXP, const char* OPTION, int64_t OPTION_len, int32_t* INFO);
QV_API void TQGSPC(const int32_t* INDEXP, const int32_t* INDEXC, char* STATUS, int64_t STATUS_len, int32_t* INFO);
QV_API void TQCSPC(const int32_t* INDEXP, const int32_t* INDEXC, const char* OPTION, int64_t OPTION_len,
                   int32_t* INFO);

/* Settings listing */
QV_API void TQSHOW(int32_t* INFO);

/* Calculation. VALS: two values are read (start and end). */
QV_API void TQCE(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                 const double* VALS, int32_t* INFO);
QV_API void TQCEN(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                  const double* VALS, int32_t* INFO);

/* Results */
/* VAL: one value, or a list when an index selects every item: one value per phase (INDEXP < 0,
 * INDEXC 0), per constituent of phase INDEXP (INDEXC < 0), or per system component (INDEXP <= 0
 * and INDEXC < 0; XP and AP with INDEXC < 0; X with INDEXC <= 0). No list is longer than 53
 * values, so a buffer of 53 holds every answer; values beyond the list are not written.
 * X gives the system components' fractions in the whole system and reads no INDEXP; XP gives
 * them within phase INDEXP, XC a constituent's fraction within its phase. */
QV_API void TQGETR(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC, double* VAL,
                   int32_t* INFO);
QV_API void TQGTLC(const int32_t* INDEXP, const int32_t* INDEXL, const int32_t* INDEXC, double* VAL, int32_t* INFO);
QV_API void DEVURI(const int32_t* INDEXP, const int32_t* INDEXA, const int32_t* INDEXB, const int32_t* INDEXC,
                   const int32_t* INDEXD, double* VAL, int32_t* INFO);
QV_API void TQGDPC(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC, double* VAL,
                   int32_t* INFO);
QV_API void TQFLOW(const int32_t* INDEXP, const int32_t* INDEXC, char* NAME, int64_t NAME_len, double* VAL,
                   int32_t* INFO);

/* Calculation with the result table on the LIST unit */
QV_API void TQCEL(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                  const double* VALS, int32_t* INFO);
QV_API void TQCENL(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                   const double* VALS, int32_t* INFO);


/* One step of a one-dimensional phase map; ICONT > 0 asks for another call. VALS: two values. */
QV_API void TQMAP(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                  const double* VALS, int32_t* ICONT, int32_t* INFO);
QV_API void TQMAPL(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                   const double* VALS, int32_t* ICONT, int32_t* INFO);

/* Excess parameters of a mixture phase. OPTION "G" excess Gibbs energy, "M" excess magnetic.
 * TQLPAR writes one row of CHRPAR_len characters per parameter (at most 500 rows for "G", 30
 * for "M"). TQGPAR writes NOEXPR rows (at most 20) of NVALA values (at most 18) into VALA, value
 * j of expression i at VALA[(i - 1) + 20 (j - 1)]. */
QV_API void TQNPAR(const int32_t* INDEXP, const char* OPTION, int64_t OPTION_len, int32_t* NPAR, int32_t* INFO);
QV_API void TQLPAR(const int32_t* INDEXP, const char* OPTION, int64_t OPTION_len, int32_t* NOPAR, char* CHRPAR,
                   int64_t CHRPAR_len, int32_t* LGTPAR, int32_t* INFO);
QV_API void TQIPAR(const int32_t* INDEXP, const char* OPTION, int64_t OPTION_len, const int32_t* INDEXX, char* CHRPAR,
                   int64_t CHRPAR_len, int32_t* LGTPAR, int32_t* NOEXPR, int32_t* INFO);
QV_API void TQGPAR(const int32_t* INDEXP, const char* OPTION, int64_t OPTION_len, const int32_t* INDEXX,
                   int32_t* NOEXPR, int32_t* NVALA, double* VALA, int32_t* INFO);
/* Ternary designations: TQEKTM fills INDEXN[4], INDEXT[3], INDEXA[3]. */
QV_API void TQNEXC(const int32_t* INDEXP, int32_t* NEXC, int32_t* INFO);
QV_API void TQEKTM(const int32_t* INDEXP, const int32_t* INDEXE, int32_t* INDEXN, int32_t* INDEXT, int32_t* INDEXA,
                   int32_t* INFO);
/* Adds one parameter (INDEXI: at least 10 entries; entry 3 may be overwritten) to the phase and
 * its miscibility-gap copies. At most 20 expressions; a parameter that would not fit the shared
 * slot lists is refused with error 1024 and the expression count, nothing changed. */
QV_API void TQAPAR(const int32_t* INDEXP, const char* OPTION, int64_t OPTION_len, const int32_t* PCODE,
                   int32_t* INDEXI, const int32_t* NOEXPR, int32_t* INFO);

#ifdef __cplusplus
}
#endif

#endif /* QUORVIN_TQ_H */
