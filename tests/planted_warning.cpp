// A warning that the project's warning options must report (checks.planted.warnings_are_on).
int main()
{
    int planted_unused = 0;
    return 0;
}
