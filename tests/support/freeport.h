#pragma once

// Header only: a loopback port for a server of a test's own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback port nobody listens on now; 0 when none could be had. Never
// one of the suite's own servers' ports: the kernel hands those out too,
// and a server of the suite that starts later (the binary-log one, say)
// would then find its port taken.
inline unsigned short freeLoopbackPort()
{
    for (int tries = 0; tries < 16; ++tries) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
                           && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!bound)
            return 0;
        const unsigned short port = ntohs(a.sin_port);
        if (port != VDZ_TEST_DB_PORT && port != VDZ_TEST_BINLOG_DB_PORT && port != VDZ_TEST_SHORTWAIT_DB_PORT)
            return port;
    }
    return 0;
}
