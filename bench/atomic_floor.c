/* The floor for replacing signature files: each file of FROM is read and
 * written to a temporary beside its namesake in TO, one syncfs flushes them
 * all, then each temporary is renamed over its namesake. No placeholders, no
 * settings, no rights kept: only what atomic replacement itself costs.
 *
 *   atomic_floor FROM TO
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kMaxFiles = 100000, kMaxBytes = 1 << 20 };

static char (*names)[256];
static char buffer[kMaxBytes];

static void temporary_name(char* out, size_t size, const char* name) {
    snprintf(out, size, ".%s.floor0", name);
}

static int copy_to_temporary(int from, int to, const char* name) {
    int in = openat(from, name, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return -1;
    ssize_t length = read(in, buffer, sizeof buffer);
    close(in);
    char temp[300];
    temporary_name(temp, sizeof temp, name);
    int out = openat(to, temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || length < 0 || write(out, buffer, (size_t)length) != length)
        return -1;
    return close(out);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: atomic_floor FROM TO\n");
        return 2;
    }
    int from = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int to = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = from < 0 ? NULL : fdopendir(dup(from));
    names = malloc(sizeof *names * kMaxFiles);
    if (to < 0 || listing == NULL || names == NULL) {
        perror("atomic_floor");
        return 1;
    }
    int count = 0;
    for (struct dirent* entry; (entry = readdir(listing)) != NULL && count < kMaxFiles;) {
        if (entry->d_name[0] == '.' || strlen(entry->d_name) >= sizeof names[0])
            continue;
        if (copy_to_temporary(from, to, entry->d_name) != 0) {
            perror(entry->d_name);
            return 1;
        }
        strcpy(names[count++], entry->d_name);
    }
    if (syncfs(to) != 0) {
        perror("syncfs");
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        char temp[300];
        temporary_name(temp, sizeof temp, names[i]);
        if (renameat(to, temp, to, names[i]) != 0) {
            perror(names[i]);
            return 1;
        }
    }
    return 0;
}
