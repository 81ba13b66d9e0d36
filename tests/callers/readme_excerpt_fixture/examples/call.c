/* The source the fixture README's excerpt should match: the excerpt adds 8767. */
#include <stdint.h>
#include <stdio.h>

int32_t addNum(int32_t a, int32_t b) { return a + b; }

int main(void) {
    int32_t sum = addNum(1234, 8766);
    printf("TestAddNum(1234, 8766) = %d\n", sum);
    return 0;
}
