// The plotting library the balance report embeds: Chart.js with the box-plot and error-bar
// chart types, bundled into one script that sets window.Chart.
import { Chart, registerables } from 'chart.js';
import { BoxPlotController, BoxAndWiskers } from '@sgratzl/chartjs-chart-boxplot';
import {
  BarWithErrorBarsController,
  BarWithErrorBar,
  LineWithErrorBarsController,
  PointWithErrorBar,
} from 'chartjs-chart-error-bars';

Chart.register(
  ...registerables,
  BoxPlotController,
  BoxAndWiskers,
  BarWithErrorBarsController,
  BarWithErrorBar,
  LineWithErrorBarsController,
  PointWithErrorBar,
);
window.Chart = Chart;
