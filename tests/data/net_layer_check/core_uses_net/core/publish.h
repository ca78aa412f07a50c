#pragma once
#include "sftp_remote.h"
