#include <cstdio>

struct point {
    int x;
    int y;
};

int main()
{
    point* p = new point{3, 4};
    int* numbers = new int[3]{1, 2, 3};
    std::printf("%d %d\n", p->x + p->y, numbers[2]);
    delete[] numbers;
    delete p;
    return 0;
}
