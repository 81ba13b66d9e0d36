// Calls the five exports of Qualden.dll from Rust, linked through the import
// library, checks what comes back, and ends by raising an overflow that Rust
// cannot catch: the process ends with 0xE0AD0001 as its exit code. A failed
// check exits with 1 before that. The message boxes wait for their OK.
//
// x64 only: Debian ships the Rust standard library for x86_64-pc-windows-gnu
// and none for 32-bit Windows.
use std::ffi::c_void;
use std::process::exit;

#[link(name = "Qualden")]
extern "system" {
    fn TestAddNum(a: i32, b: i32) -> i32;
    fn TestMsgbox(result: *mut c_void) -> *mut c_void;
    fn TestMsgboxVB(result: *mut c_void, text: *const u8) -> *mut c_void;
    fn TestReturnByte(count: i32, buffer: *mut u8) -> i32;
    fn TestReturnStr(count: i32, text_ref: *mut *mut u8) -> i32;
}

fn main() {
    unsafe {
        check("TestAddNum(1234, 8766) is 10000", TestAddNum(1234, 8766) == 10000);
        check("TestAddNum(-5, 3) is -2", TestAddNum(-5, 3) == -2);
        check_letters_in_buffer();
        check_letters_in_payload();
        check_boxes();
        // The library raises a Win32 exception, which Rust cannot catch.
        TestAddNum(i32::MAX, 1);
        check("TestAddNum(i32::MAX, 1) did not return", false);
    }
}

// ANSI BSTRs: the library reads the length prefix before the payload.
#[link(name = "oleaut32")]
extern "system" {
    fn SysAllocStringByteLen(text: *const u8, len: u32) -> *mut u8;
    fn SysFreeString(text: *mut u8);
}

fn check(what: &str, good: bool) {
    println!("{} {}", if good { "ok  " } else { "FAIL" }, what);
    if !good {
        exit(1);
    }
}

fn letters(bytes: &[u8]) -> bool {
    bytes.iter().all(u8::is_ascii_alphabetic)
}

fn untouched(bytes: &[u8], fill: u8) -> bool {
    bytes.iter().all(|&b| b == fill)
}

// 20 letters and a terminator, then bytes the export must leave alone.
unsafe fn check_letters_in_buffer() {
    let mut buffer = [0xCCu8; 32];
    buffer[..21].fill(0);
    let length = TestReturnByte(20, buffer.as_mut_ptr());
    check("TestReturnByte(20, buffer) returns 20", length == 20);
    check("the buffer holds 20 letters", letters(&buffer[..20]));
    check("the terminator and the bytes after it are untouched",
          buffer[20] == 0 && untouched(&buffer[21..], 0xCC));
}

// A 48-byte payload; 40 letters go to its start, the last 8 stay.
unsafe fn check_letters_in_payload() {
    let mut text = SysAllocStringByteLen(std::ptr::null(), 48);
    std::ptr::write_bytes(text, b'.', 48);
    let count = TestReturnStr(40, &mut text);
    let payload = std::slice::from_raw_parts(text, 48);
    check("TestReturnStr(40, &text) returns 40", count == 40);
    check("the payload starts with 40 letters", letters(&payload[..40]));
    check("the 8 bytes after them are untouched", untouched(&payload[40..], b'.'));
    SysFreeString(text);
}

// Each box waits for its OK; the parent process presses it.
unsafe fn check_boxes() {
    let mut result = [0xFFu8; 24];
    let record = result.as_mut_ptr().cast::<c_void>();
    check("TestMsgbox returns its result record", TestMsgbox(record) == record);
    check("TestMsgbox stores VT_EMPTY", result[..2] == [0, 0]);
    result.fill(0xFF);
    let prompt = SysAllocStringByteLen(b"Hello from Rust".as_ptr(), 15);
    TestMsgboxVB(result.as_mut_ptr().cast(), prompt);
    check("TestMsgboxVB stores VT_EMPTY", result[..2] == [0, 0]);
    SysFreeString(prompt);
}
