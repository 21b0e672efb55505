#include <pthread.h>
#include <stdio.h>

static void* work(void* unused)
{
    (void)unused;
    return NULL;
}

int main(void)
{
    pthread_t thread;
    pthread_create(&thread, NULL, work, NULL);
    pthread_join(thread, NULL);
    printf("done\n");
    return 0;
}
