/* Links Qualden.dll through the package's import library and calls two of
 * its exports. */
#include <stdio.h>
#include <string.h>

#include "qualden.h"

int main(void) {
    int32_t sum = TestAddNum(1234, 8766);
    char buffer[21] = {0};
    int32_t length = TestReturnByte(20, buffer);
    printf("TestAddNum(1234, 8766) = %ld, TestReturnByte(20, buffer) = %ld, buffer = \"%s\"\n", (long)sum, (long)length,
           buffer);
    return sum == 10000 && length == 20 && strlen(buffer) == 20 ? 0 : 1;
}
