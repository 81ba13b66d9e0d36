/*
 * qualden_codes.h - the exception codes Qualden.dll raises.
 *
 * Needs no other header, so that C and C++ callers, and platform-free code
 * built for any host, see the same 32-bit values. A caller in a language that
 * holds the code as a signed 32-bit integer sees it negative (0xE0AD0001 is
 * -525533183); QUALDEN_IS_ERROR holds for both spellings.
 *
 * QUALDEN_E_INVALID_POINTER covers a required pointer that is null, a payload
 * pointer of 1 to 3, TestMsgboxVB's or the one TestReturnStr's reference holds
 * (its length prefix would lie below address 0), and 64 Ki letters or more
 * asked for memory that is not all committed and writable.
 */
#ifndef QUALDEN_CODES_H
#define QUALDEN_CODES_H

#define QUALDEN_E_FAMILY          0xE0AD0000u
#define QUALDEN_E_OVERFLOW        0xE0AD0001u /* 32-bit signed arithmetic overflowed */
#define QUALDEN_E_INDEX           0xE0AD0002u /* count below 1, or length prefix below 1 */
#define QUALDEN_E_FLOATING_POINT  0xE0AD0003u /* reserved: a floating-point fault */
#define QUALDEN_E_OUT_OF_MEMORY   0xE0AD0004u /* a box text could not be allocated */
#define QUALDEN_E_INVALID_POINTER 0xE0AD0005u /* a null pointer, a payload below 4, unwritable room */
#define QUALDEN_E_SYSTEM_FUNCTION 0xE0AD0006u /* a system function could not be bound */

/* True for any code of the library's family, given as unsigned or signed. */
#define QUALDEN_IS_ERROR(code) ((((unsigned long)(code)) & 0xFFFF0000u) == QUALDEN_E_FAMILY)

#endif /* QUALDEN_CODES_H */
