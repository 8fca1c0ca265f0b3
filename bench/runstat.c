/* runstat [-c] LIMIT OUTPUT COMMAND [ARGUMENT...]
 *
 * Runs COMMAND once, with standard output going to OUTPUT (appended) and standard input and
 * standard error inherited, and prints "wall_s cpu_s peak_kib status" on standard output;
 * with -c, "wall_s cpu_s peak_kib status page_faults context_switches" (faults minor and
 * major, switches voluntary and not, of the command and the threads it ran).
 * The wall clock is read right before the command is started and right after it ends, so it
 * holds the command's own start, work and exit and nothing of the measuring program. After
 * LIMIT seconds the command is killed and the status is 124, as timeout(1) gives.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static double Seconds(struct timespec t) { return (double)t.tv_sec + t.tv_nsec / 1e9; }

static double CpuSeconds(const struct rusage *usage) {
  return usage->ru_utime.tv_sec + usage->ru_utime.tv_usec / 1e6 + usage->ru_stime.tv_sec +
         usage->ru_stime.tv_usec / 1e6;
}

static volatile sig_atomic_t timedOut = 0;
static pid_t child = 0;

static void OnAlarm(int signal) {
  (void)signal;
  timedOut = 1;
  kill(child, SIGKILL);
}

int main(int argc, char **argv) {
  const int counts = argc > 1 && strcmp(argv[1], "-c") == 0;
  if (counts) {
    --argc;
    ++argv;
  }
  if (argc < 4) {
    fprintf(stderr, "usage: runstat [-c] LIMIT OUTPUT COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const unsigned limit = (unsigned)strtoul(argv[1], NULL, 10);
  const int output = open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (output < 0) {
    perror(argv[2]);
    return 2;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);

  struct sigaction alarmAction = {0};
  alarmAction.sa_handler = OnAlarm;
  sigaction(SIGALRM, &alarmAction, NULL);

  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  const int spawnError = posix_spawnp(&child, argv[3], &actions, NULL, argv + 3, environ);
  if (spawnError != 0) {
    fprintf(stderr, "runstat: cannot start %s: %s\n", argv[3], strerror(spawnError));
    printf(counts ? "0 0 0 127 0 0\n" : "0 0 0 127\n");
    return 0;
  }
  alarm(limit);
  int status = 0;
  struct rusage usage;
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  alarm(0);

  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (timedOut) code = 124;
  printf("%.6f %.6f %ld %d", Seconds(end) - Seconds(start), CpuSeconds(&usage), usage.ru_maxrss, code);
  if (counts)
    printf(" %ld %ld", usage.ru_minflt + usage.ru_majflt, usage.ru_nvcsw + usage.ru_nivcsw);
  printf("\n");
  return 0;
}
