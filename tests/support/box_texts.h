/*
 * box_texts.h - the texts the boxes of the library and of Varnick show, as a
 * user reads them: wide literals that the C++ tests and the C callers alike
 * compare with, and the bytes the library is handed for the passed-in text.
 * Macros, so that a test can join them into longer literals.
 */
#ifndef QUALDEN_TEST_BOX_TEXTS_H
#define QUALDEN_TEST_BOX_TEXTS_H

/* The library's two boxes share one caption. "?\?" keeps "??-" in the fixed
 * text from reading as a trigraph. */
#define BOX_LIBRARY_CAPTION L"呃............"
#define BOX_API_TEXT        L"貌似弹出来鸟...??\?------ API"

/* The text Command1 hands to TestMsgboxVB, and its 18 bytes in code page 936. */
#define BOX_PASSED_IN_TEXT     L"测试字符串参数传入"
#define BOX_PASSED_IN_TEXT_936 "\xB2\xE2\xCA\xD4\xD7\xD6\xB7\xFB\xB4\xAE\xB2\xCE\xCA\xFD\xB4\xAB\xC8\xEB"

/* Varnick's own boxes: Command3's sum of 1234 and 8766, and the texts of
 * Command4 and Command5 up to the letters, such as
 * BOX_RETURNED_HEAD(L"20", BOX_LPSTR_LABEL). */
#define BOX_PROGRAM_CAPTION              L"Varnick"
#define BOX_SUM_TEXT                     L"10000"
#define BOX_LENGTH_LABEL                 L"返回字符串长度 = "
#define BOX_LPSTR_LABEL                  L"返回字符串内容(LPSTR) = "
#define BOX_BSTR_LABEL                   L"返回字符串内容(BSTR) = "
#define BOX_RETURNED_HEAD(length, label) BOX_LENGTH_LABEL length L"\r\n\r\n" label

#endif /* QUALDEN_TEST_BOX_TEXTS_H */
