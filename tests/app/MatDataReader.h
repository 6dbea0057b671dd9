// Reads back the matrix a MATLAB export wrote, for the frame tests.
#pragma once

#include <matio.h>

#include <cstddef>
#include <string>
#include <vector>

// The export's "data" matrix (rows by columns, column after column); empty
// unless it has that shape.
inline std::vector<double> ReadMatData(const std::string& path, int rows, int columns) {
    std::vector<double> values;
    mat_t* file = Mat_Open(path.c_str(), MAT_ACC_RDONLY);
    if (file == nullptr)
        return values;
    if (matvar_t* variable = Mat_VarRead(file, "data")) {
        if (variable->rank == 2 && variable->class_type == MAT_C_DOUBLE &&
            variable->dims[0] == std::size_t(rows) && variable->dims[1] == std::size_t(columns)) {
            const auto* data = static_cast<const double*>(variable->data);
            values.assign(data, data + std::size_t(rows) * std::size_t(columns));
        }
        Mat_VarFree(variable);
    }
    Mat_Close(file);
    return values;
}
