#pragma once

// What the server kept of a transaction whose COMMIT lost its answer
// (cMySQL::settleLostCommit).
enum class LostCommit {
    Kept,    // the server committed it
    NotKept, // the server ended it without committing
    Unknown, // the server could not be asked within the usual wait
};
