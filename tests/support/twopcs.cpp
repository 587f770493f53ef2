/*
 * Runs one job on two threads, each with its own connection opened like the shared one. The latch
 * `ready` holds the caller until both have connected or failed; `go` then releases them together.
 */
#include "twopcs.h"

#include "core/dbware.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"

#include <latch>
#include <optional>
#include <thread>

QStringList OnTwoPcsAtOnce(const std::function<QString(Connection &db, int pc)> &work)
{
    QStringList outcomes{QString(), QString()};
    std::latch ready(2);
    std::latch go(1);
    const Connection &shared = dbhouse->adoconn;
    auto pc = [&](int number) {
        // The optional lets the connection be made inside the try and outlive it.
        std::optional<Connection> db;
        try {
            db.emplace(QStringLiteral("pc_%1").arg(number));
            db->openLike(shared);
        } catch (const AppError &error) {
            outcomes[number] = "error: " + error.message();
            // Without this count a failed connection would leave the caller waiting forever.
            ready.count_down();
            return;
        }
        ready.count_down();
        go.wait();
        try {
            outcomes[number] = work(*db, number);
        } catch (const AppError &error) {
            outcomes[number] = "error: " + error.message();
        }
    };
    std::thread first(pc, 0), second(pc, 1);
    ready.wait();
    go.count_down();
    first.join();
    second.join();
    return outcomes;
}
