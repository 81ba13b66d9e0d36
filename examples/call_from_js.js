// Calls the five exports of Qualden.dll by name from Node.js through koffi,
// checks what comes back, and ends by raising an overflow that nothing here
// can catch: the process ends with 0xE0AD0001 as its exit code. A failed
// check exits with 1 before that. The message boxes wait for their OK.
"use strict";
const koffi = require("koffi");

const qualden = koffi.load("Qualden.dll");
const TestAddNum = qualden.func("int __stdcall TestAddNum(int a, int b)");
const TestMsgbox = qualden.func("void * __stdcall TestMsgbox(void *result)");
const TestMsgboxVB = qualden.func("void * __stdcall TestMsgboxVB(void *result, void *text)");
const TestReturnByte = qualden.func("int __stdcall TestReturnByte(int count, _Inout_ uint8_t *buffer)");
const TestReturnStr = qualden.func("int __stdcall TestReturnStr(int count, _Inout_ void **textRef)");

function main() {
    check("TestAddNum(1234, 8766) is 10000", TestAddNum(1234, 8766) === 10000);
    check("TestAddNum(-5, 3) is -2", TestAddNum(-5, 3) === -2);
    checkLettersInBuffer();
    checkLettersInPayload();
    checkBoxes();
    // The library raises a Win32 exception, which JavaScript cannot catch.
    TestAddNum(2147483647, 1);
    check("TestAddNum(2147483647, 1) did not return", false);
}

// ANSI BSTRs: the library reads the length prefix before the payload.
const oleaut32 = koffi.load("oleaut32.dll");
const SysAllocStringByteLen = oleaut32.func("void * __stdcall SysAllocStringByteLen(const char *text, uint len)");
const SysFreeString = oleaut32.func("void __stdcall SysFreeString(void *text)");

function check(what, good) {
    console.log(`${good ? "ok  " : "FAIL"} ${what}`);
    if (!good) process.exit(1);
}

const letters = (bytes) => bytes.every((b) => (b >= 65 && b <= 90) || (b >= 97 && b <= 122));
const untouched = (bytes, fill) => bytes.every((b) => b === fill);

// 20 letters and a terminator, then bytes the export must leave alone.
function checkLettersInBuffer() {
    const buffer = Buffer.alloc(32, 0xcc);
    buffer.fill(0, 0, 21);
    const length = TestReturnByte(20, buffer);
    check("TestReturnByte(20, buffer) returns 20", length === 20);
    check("the buffer holds 20 letters", letters([...buffer.subarray(0, 20)]));
    check("the terminator and the bytes after it are untouched",
          buffer[20] === 0 && untouched([...buffer.subarray(21)], 0xcc));
}

// A 48-byte payload; 40 letters go to its start, the last 8 stay.
function checkLettersInPayload() {
    const text = SysAllocStringByteLen(null, 48);
    const payload = new Uint8Array(koffi.view(text, 48));
    payload.fill(0x2e);
    const count = TestReturnStr(40, [text]);
    check("TestReturnStr(40, &text) returns 40", count === 40);
    check("the payload starts with 40 letters", letters([...payload.subarray(0, 40)]));
    check("the 8 bytes after them are untouched", untouched([...payload.subarray(40)], 0x2e));
    SysFreeString(text);
}

// Each box waits for its OK; the parent process presses it.
function checkBoxes() {
    const result = Buffer.alloc(24, 0xff);
    const variantType = () => result.readUInt16LE(0);
    check("TestMsgbox returns its result record", koffi.address(TestMsgbox(result)) === koffi.address(result));
    check("TestMsgbox stores VT_EMPTY", variantType() === 0);
    result.fill(0xff);
    const prompt = SysAllocStringByteLen("Hello from JavaScript", 21);
    TestMsgboxVB(result, prompt);
    check("TestMsgboxVB stores VT_EMPTY", variantType() === 0);
    SysFreeString(prompt);
}

main();
