/*
 * Gives the interface's virtual destructor its one out-of-line definition.
 */
#include "board/IBoardInputSubscriber.h"

IBoardInputSubscriber::~IBoardInputSubscriber() = default;
