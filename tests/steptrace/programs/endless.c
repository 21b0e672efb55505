int main(void)
{
    unsigned count = 0;
    for (;;)
        count++;
}
