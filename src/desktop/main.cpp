#include <cstdio>
int main() { std::puts("tagalong"); return 0; }
